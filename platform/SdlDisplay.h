// The game's window over SDL2 video: IDisplay for the real program.
//
// Presenting. The scene is composed on the CPU and shown through the window
// surface (no GL renderer; SDL's framebuffer acceleration is switched off
// before video starts). Present copies the scene's colour (alpha ignored) into
// the window surface and lays the overlay over it there, blended by the
// overlay's own per-pixel alpha (255 covers, 0 leaves the scene; the
// picture's DrawMode and MasterAlpha are not used); the scene bitmap itself is
// never written. Only the dirty scene rectangles are copied and handed to
// SDL_UpdateWindowSurfaceRects; an empty list means the whole scene. The
// whole scene is presented anyway on the first present after the window was
// made, shown, exposed, resized or switched to or from full screen, and the
// old and new places of the overlay are added when it appears, goes, moves,
// changes size or picture. A change inside the same overlay picture at the
// same place must be named in Dirty.
//
// Scaling. When the window's drawable is the scene's size the scene is shown
// 1:1 at its top left. Otherwise (desktop full screen) it is scaled by
// min(W / 800, H / 600) with bilinear filtering, centred, and the bars around
// it are black. The scaled picture is the same whichever rectangles are
// updated: each window pixel is computed from the composed scene by one fixed
// mapping. Mouse positions map back: scene x = floor((x - left) * 800 / width)
// of the shown scene, clamped to 0..799 (likewise y), so a position in a bar
// gives the nearest edge pixel.
//
// Events. Mouse and keyboard events of the main window only; the window's
// close button and SIGTERM/SIGINT give Quit (the window is never closed by
// itself). Wheel: 120 per notch, positive away from the player. Text input
// is off until SetTextInput(true).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Display.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Cursor;
union SDL_Event;

namespace q {

// The picture of an error box of the game's own: the lines of WrappedUtf8
// on the paper of the menus, at most MaxWidth wide, and an OK button, whose
// rectangle is returned.
TRectI PaintErrorBox(TBitmap32& Picture, const std::string& WrappedUtf8, int MaxWidth);

// Where the scene lies in a drawable of W x H pixels (see Scaling above).
TRectI SceneViewRect(int SceneW, int SceneH, int W, int H);
// A drawable position to the scene pixel under it (clamped into the scene).
void DrawableToScene(const TRectI& View, int SceneW, int SceneH, int X, int Y, int& SX, int& SY);

// The bilinear stretch of the scene into its view: every window pixel is
// computed from the same two source columns and rows whichever rectangle is
// drawn, so updating parts gives the picture of a whole stretch.
class TSceneStretch {
 public:
  void Setup(int SceneW, int SceneH, const TRectI& View);
  // The window pixels touched by a change of the scene rectangle R.
  TRectI WindowRectOf(const TRectI& R) const;
  // Draws window rectangle W (inside View) from Src into Dst (0xAARRGGBB
  // pixels, alpha set to 255, DstPitch pixels a row).
  void Run(const TBitmap32& Src, const TRectI& W, std::uint32_t* Dst, int DstPitch) const;

 private:
  int sceneW_ = 0, sceneH_ = 0;
  TRectI view_{};
  std::vector<int> colSrc_, rowSrc_;
  std::vector<std::uint16_t> colFrac_, rowFrac_;
};

class TSdlDisplay : public IDisplay {
 public:
  // Starts SDL video (with the events subsystem); Available() says whether it
  // started. Nothing is shown yet.
  TSdlDisplay();
  ~TSdlDisplay() override;
  TSdlDisplay(const TSdlDisplay&) = delete;
  TSdlDisplay& operator=(const TSdlDisplay&) = delete;

  bool Available() const { return videoUp_; }

  int ScreenWidth() override;
  int ScreenHeight() override;
  int ColorDepth() override;
  bool DisplayModeExists(int Width, int Height) override;

  void ShowSplash(const TBitmap32& Picture, int Left, int Top) override;
  void CloseSplash() override;

  void CreateMainWindow(const std::string& Title, int Width, int Height) override;
  void ShowMainWindow() override;
  void HideMainWindow() override;
  bool MainWindowShown() override;
  void SetFullscreen(bool On) override;
  void SetWindowIcon(const TBitmap32& Icon) override;
  void SetCursorPicture(int Index, const TBitmap32& Picture, int HotX, int HotY) override;
  void SetCursor(int Index) override;

  void Present(const TBitmap32& Scene, const TOverlay& Overlay, const std::vector<TRectI>& Dirty) override;

  bool PollEvent(TInputEvent& Event) override;
  void WaitUntil(std::uint64_t DeadlineMs) override;
  std::uint64_t NowMs() override;
  void SetTextInput(bool On) override;

  // SDL's message box, else (no zenity, no core fonts) ShowOwnErrorBox.
  void ShowErrorBox(const std::string& Title, const std::string& Text) override;
  // The box as a window of the game's own: the wrapped text and an OK
  // button, until OK, Enter, Esc, Space or its close button.
  void ShowOwnErrorBox(const std::string& Title, const std::string& WrappedUtf8);

  // --- For tests and the benchmarks ---------------------------------------
  SDL_Window* MainWindow() const { return main_; }
  SDL_Window* SplashWindow() const { return splash_; }
  // Where the scene is shown in the main window's drawable just now.
  TRectI SceneView() const { return view_; }
  // The window rectangles handed to SDL by the last Present.
  const std::vector<TRectI>& LastUpdatedRects() const { return lastRects_; }
  bool Fullscreen() const { return fullscreen_; }
  // The events of one SDL event (false when it means nothing to the game).
  bool Translate(const SDL_Event& E, TInputEvent& Out);

 private:
  void PaintSplash();
  void UpdateView(SDL_Surface* S);
  void ComposeRect(const TBitmap32& Scene, const TOverlay& Overlay, const TRectI& R, std::uint32_t* Dst,
                   int DstPitchPixels, int DstX, int DstY);
  void MapMouse(int X, int Y, TInputEvent& Out) const;
  void ApplyIcon();

  bool videoUp_ = false;
  SDL_Window* main_ = nullptr;
  SDL_Window* splash_ = nullptr;
  TBitmap32 splashPicture_;
  TBitmap32 icon_;
  bool shown_ = false;
  bool fullscreen_ = false;
  bool fullNext_ = true;
  int sceneW_ = 800, sceneH_ = 600;
  int surfW_ = 0, surfH_ = 0;
  TRectI view_{};
  // The last overlay presented, to notice its changes.
  const TBitmap32* lastOverlay_ = nullptr;
  TRectI lastOverlayRect_{};
  // Scaled mode: the composed scene and its stretch.
  TBitmap32 composed_;
  TSceneStretch stretch_;
  // Surfaces of another format than ours are drawn here first.
  TBitmap32 staging_;
  std::vector<TRectI> lastRects_;
  SDL_Cursor* cursors_[3] = {nullptr, nullptr, nullptr};
};

}  // namespace q
