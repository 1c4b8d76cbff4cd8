// What the machine offers the game, asked of SDL: a sound output and a display.
// Each check starts the SDL subsystem it needs and stops it again (SDL counts
// the starts, so a subsystem another layer has started stays running).
#pragma once

namespace q {

// SDL audio starts and has at least one output device. Under the dummy audio
// driver (which lists a device it always has) and when the driver cannot
// count its devices, the default output must also open.
bool AudioOutputPresent();

// SDL video starts: there is a display to open windows on. SDL's invisible
// drivers ("offscreen", "dummy"), which SDL may fall back on when no display
// answers, count only when SDL_VIDEODRIVER (or SDL's video-driver hint) names
// them.
bool VideoAvailable();

// Driver is one SDL may run without a display, and Requested (the
// SDL_VIDEODRIVER value, a comma-separated list, or null) does not name it.
bool InvisibleFallbackDriver(const char* Driver, const char* Requested);

// After SDL video has started: the driver it chose is such a fallback (see
// above, with the environment and hint as they stand).
bool VideoOnInvisibleFallback();

}  // namespace q
