// What the machine offers the game, asked of SDL: a sound output and a display.
// Each check starts the SDL subsystem it needs and stops it again (SDL counts
// the starts, so a subsystem another layer has started stays running).
#pragma once

namespace q {

// SDL audio starts and has at least one output device. Under the dummy audio
// driver (which lists a device it always has) and when the driver cannot
// count its devices, the default output must also open.
bool AudioOutputPresent();

// SDL video starts: there is a display to open windows on.
bool VideoAvailable();

}  // namespace q
