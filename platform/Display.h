// The game's window, its input and the display, as the rest of the game sees
// them. This header has no SDL in it: the SDL implementation lives in
// platform/SdlDisplay.*, and tests install a recording fake. Everything
// outside platform/ talks to the window only through IDisplay.
//
// Coordinates in events are scene pixels (0..799, 0..599), already mapped
// from the window (also when full screen scales and letterboxes the scene).
// Keys are Windows virtual-key numbers (VK_BACK 8, VK_RETURN 13, VK_ESCAPE 27,
// VK_SPACE 32, '0'..'9' 48..57, 'A'..'Z' 65..90), so the letter printed on the
// player's key is the number the game sees.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"

namespace q {

constexpr std::uint16_t VK_BACK = 8;
constexpr std::uint16_t VK_TAB = 9;
constexpr std::uint16_t VK_RETURN = 13;
constexpr std::uint16_t VK_SHIFT = 16;
constexpr std::uint16_t VK_ESCAPE = 27;
constexpr std::uint16_t VK_SPACE = 32;

// Mouse buttons, numbered as the form library numbers them.
enum TMouseButton : std::uint8_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

struct TInputEvent {
  enum TKind : std::uint8_t {
    None,
    MouseMove,
    MouseButtonDown,
    MouseButtonUp,
    MouseWheel,  // WheelDelta: positive away from the player
    MouseLeave,  // the pointer left the window
    KeyDown,     // Key; Repeat when the key is held
    KeyUp,
    TextInput,   // Text: typed characters in Windows-1252 (unmappable ones dropped)
    Quit,        // the window's close button, or SIGTERM/SIGINT
    Exposed,     // the window must be presented again whole
  };
  TKind Kind = None;
  std::int32_t X = 0, Y = 0;  // scene pixels (mouse events)
  TMouseButton Button = mbLeft;
  std::int32_t WheelDelta = 0;
  std::uint16_t Key = 0;
  bool Repeat = false;
  bool Shift = false, Ctrl = false, Alt = false;
  std::string Text;
};

// A picture composed over the scene at present time (the menu panel): drawn
// at (Left, Top) of the scene, never into the scene bitmap itself.
struct TOverlay {
  const TBitmap32* Picture = nullptr;
  int Left = 0, Top = 0;
};

class IDisplay {
 public:
  virtual ~IDisplay() = default;

  // --- Queries (usable before any window exists) ---------------------------
  // Size of the primary display in pixels; 0 x 0 when there is none.
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  // Bits per pixel of the desktop (0..255).
  virtual int ColorDepth() = 0;
  // The desktop can show Width x Height (full screen is desktop full screen,
  // the scene scaled: this is true when the desktop is at least that large).
  virtual bool DisplayModeExists(int Width, int Height) = 0;

  // --- The splash ----------------------------------------------------------
  // A borderless window of the picture's size at (Left, Top) of the screen,
  // shown and painted at once; CloseSplash removes it.
  virtual void ShowSplash(const TBitmap32& Picture, int Left, int Top) = 0;
  virtual void CloseSplash() = 0;

  // --- The main window -----------------------------------------------------
  // Creates the main window, hidden, client size Width x Height, centred,
  // with the title. Raises EGameError when no window can be made.
  virtual void CreateMainWindow(const std::string& Title, int Width, int Height) = 0;
  virtual void ShowMainWindow() = 0;
  virtual void HideMainWindow() = 0;
  virtual bool MainWindowShown() = 0;
  // Desktop full screen with the scene scaled to fit and letterboxed, or the
  // window again. The desktop's own mode is never changed.
  virtual void SetFullscreen(bool On) = 0;
  virtual void SetWindowIcon(const TBitmap32& Icon) = 0;
  // 0 the system cursor; 1 and 2 the game's cursors set by SetCursorPicture.
  virtual void SetCursorPicture(int Index, const TBitmap32& Picture, int HotX, int HotY) = 0;
  virtual void SetCursor(int Index) = 0;

  // Shows Scene (RGB only; alpha ignored) with the overlay composed over it,
  // updating only the given scene rectangles (all of it when Dirty is empty).
  virtual void Present(const TBitmap32& Scene, const TOverlay& Overlay,
                       const std::vector<TRectI>& Dirty) = 0;

  // --- Events and time -----------------------------------------------------
  // The next pending event, or false when none is waiting.
  virtual bool PollEvent(TInputEvent& Event) = 0;
  // Sleeps until the monotonic clock reaches DeadlineMs or an event arrives.
  virtual void WaitUntil(std::uint64_t DeadlineMs) = 0;
  // Milliseconds of the monotonic clock.
  virtual std::uint64_t NowMs() = 0;
  // Text input on or off (the name-entry screen).
  virtual void SetTextInput(bool On) = 0;

  // --- Messages ------------------------------------------------------------
  // A modal error box when a display exists; always also written to stderr by
  // the caller. Tests install a display whose box only records.
  virtual void ShowErrorBox(const std::string& Title, const std::string& Text) = 0;
};

// The display the game uses. Null until the program (or a test) installs one.
IDisplay* Display();
void SetDisplay(IDisplay* D);

}  // namespace q
