// The switch between the window and full screen. Full screen is the desktop's
// own mode with the 800 x 600 scene scaled to fit and letterboxed (the
// display's SetFullscreen); the display's real mode is never changed, so
// nothing needs restoring after a crash, and there is no taskbar to hide.
#pragma once

#include <cstdint>

namespace q {

// Toggle true first inverts Fullscreen; then the mode Fullscreen names is
// applied to the main window. A width or height of 0 means the form's client
// size (800 x 600, the only size the window has). Nothing happens on the
// screen when no display is installed.
void SetDisplayMode(std::uint16_t ModeWidth, std::uint16_t ModeHeight, bool Toggle);

}  // namespace q
