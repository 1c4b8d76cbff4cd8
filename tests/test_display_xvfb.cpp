// The SDL window layer in a real X server (Xvfb of its own, started here):
// the window maps, the presented scene and overlay are on the screen pixel for
// pixel, desktop full screen scales and letterboxes the scene, and real pointer
// motion maps back to scene pixels. Skipped only when Xvfb is not installed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/KeyMap.h"
#include "platform/SdlDisplay.h"
#include "tests/XvfbServer.h"


namespace {

using q::TBitmap32;
using q::TInputEvent;
using q::TRectI;

// Blocks of 100 x 100 in 48 colours, with a 20 x 20 marker at the top left and
// a single odd pixel at the bottom right.
q::TColor32 BlockColour(int bx, int by) {
  return q::Color32(static_cast<std::uint8_t>(30 + bx * 28), static_cast<std::uint8_t>(40 + by * 35),
                    static_cast<std::uint8_t>((bx * 6 + by) * 5), 0);  // alpha 0: must not matter
}
constexpr q::TColor32 Marker = q::Color32(250, 20, 240);

TBitmap32 BlockScene() {
  TBitmap32 b(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) b.SetPixel(x, y, BlockColour(x / 100, y / 100));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) b.SetPixel(x, y, Marker);
  return b;
}

std::uint32_t Rgb(q::TColor32 c) { return c & 0xFFFFFFu; }

class XvfbDisplay : public ::testing::Test {
 protected:
  void StartServer(int W, int H) {
    if (qt::FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(qt::FindProgram("xwd").empty()) << "xwd (x11-apps) is needed for the screenshots";
    ASSERT_TRUE(server_.Start(W, H));
    ::setenv("DISPLAY", server_.Display().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    d_ = std::make_unique<q::TSdlDisplay>();
    ASSERT_TRUE(d_->Available()) << SDL_GetError();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  }
  void TearDown() override {
    d_.reset();
    server_.Stop();
  }
  // Reads events until Pred holds for one, at most about five seconds.
  template <class Pred>
  bool WaitForEvent(Pred pred) {
    const std::uint64_t end = d_->NowMs() + 5000;
    while (d_->NowMs() < end) {
      TInputEvent e;
      while (d_->PollEvent(e))
        if (pred(e)) return true;
      d_->WaitUntil(std::min(end, d_->NowMs() + 50));
    }
    return false;
  }
  // Moves the real pointer to window pixel (X, Y) and waits for the motion
  // event that reports scene pixel (SX, SY) (earlier motions may come first).
  ::testing::AssertionResult PointerMapsTo(int X, int Y, int SX, int SY) {
    SDL_WarpMouseInWindow(d_->MainWindow(), X, Y);
    int lx = -1, ly = -1;
    if (WaitForEvent([&](const TInputEvent& e) {
          if (e.Kind != TInputEvent::MouseMove) return false;
          lx = e.X;
          ly = e.Y;
          return lx == SX && ly == SY;
        }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "window " << X << "," << Y << ": last scene position " << lx << ","
                                         << ly << ", expected " << SX << "," << SY;
  }
  // Lets the window system resize the window until its surface is W x H.
  bool WaitForSurface(int W, int H) {
    const std::uint64_t end = d_->NowMs() + 5000;
    while (d_->NowMs() < end) {
      SDL_Surface* s = SDL_GetWindowSurface(d_->MainWindow());
      if (s != nullptr && s->w == W && s->h == H) return true;
      TInputEvent e;
      while (d_->PollEvent(e)) {
      }
      d_->WaitUntil(d_->NowMs() + 20);
    }
    return false;
  }
  qt::TXvfbServer server_;
  std::unique_ptr<q::TSdlDisplay> d_;
};

TEST_F(XvfbDisplay, TheWindowShowsTheSceneAndTheOverlay) {
  StartServer(1024, 768);
  EXPECT_EQ(d_->ScreenWidth(), 1024);
  EXPECT_EQ(d_->ScreenHeight(), 768);
  EXPECT_TRUE(d_->DisplayModeExists(800, 600));
  EXPECT_GE(d_->ColorDepth(), 16);
  d_->CreateMainWindow("Quillory", 800, 600);
  d_->ShowMainWindow();
  const TBitmap32 scene = BlockScene();
  TBitmap32 panel(200, 100);
  panel.Clear(q::Color32(255, 255, 255));
  for (int y = 0; y < 100; ++y) panel.SetPixel(0, y, q::Color32(0, 0, 0, 0));
  d_->Present(scene, q::TOverlay{&panel, 250, 150}, {});
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(d_->MainWindow(), &wx, &wy);
  EXPECT_EQ(wx, 112);  // centred
  EXPECT_EQ(wy, 84);
  const auto shot = server_.Screenshot();
  ASSERT_EQ(shot.Width, 1024);
  ASSERT_EQ(shot.Height, 768);
  EXPECT_EQ(shot.At(wx, wy), Rgb(Marker));
  EXPECT_EQ(shot.At(wx + 20, wy), Rgb(BlockColour(0, 0)));
  EXPECT_EQ(shot.At(wx + 799, wy + 599), Rgb(BlockColour(7, 5)));
  EXPECT_EQ(shot.At(wx + 450, wy + 320), Rgb(BlockColour(4, 3)));
  EXPECT_EQ(shot.At(wx + 251, wy + 150), 0xFFFFFFu);
  EXPECT_EQ(shot.At(wx + 449, wy + 249), 0xFFFFFFu);
  EXPECT_EQ(shot.At(wx + 250, wy + 150), Rgb(BlockColour(2, 1)));  // the transparent column
  // A dirty rectangle shows a change there and nowhere else.
  TBitmap32 changed = scene;
  for (int y = 500; y < 520; ++y)
    for (int x = 600; x < 640; ++x) changed.SetPixel(x, y, q::Color32(1, 2, 3));
  changed.SetPixel(10, 590, q::Color32(1, 2, 3));  // changed but not named
  d_->Present(changed, q::TOverlay{&panel, 250, 150}, {TRectI{600, 500, 640, 520}});
  const auto shot2 = server_.Screenshot();
  ASSERT_EQ(shot2.Width, 1024);
  EXPECT_EQ(shot2.At(wx + 600, wy + 500), 0x010203u);
  EXPECT_EQ(shot2.At(wx + 639, wy + 519), 0x010203u);
  EXPECT_EQ(shot2.At(wx + 10, wy + 590), Rgb(BlockColour(0, 5)));
}

TEST_F(XvfbDisplay, FullScreenFitsTheScreenAndTheMouseMapsBack) {
  StartServer(1024, 768);
  d_->CreateMainWindow("Quillory", 800, 600);
  d_->ShowMainWindow();
  d_->SetFullscreen(true);
  ASSERT_TRUE(WaitForSurface(1024, 768));
  const TBitmap32 scene = BlockScene();
  d_->Present(scene, {}, {});
  EXPECT_EQ(d_->SceneView(), (TRectI{0, 0, 1024, 768}));
  const auto shot = server_.Screenshot();
  ASSERT_EQ(shot.Width, 1024);
  // Scale 1.28: scene (0, 0) at the screen's corner, block centres in place.
  EXPECT_EQ(shot.At(0, 0), Rgb(Marker));
  EXPECT_EQ(shot.At(23, 23), Rgb(Marker));
  EXPECT_EQ(shot.At(1023, 767), Rgb(BlockColour(7, 5)));
  for (int by = 0; by < 6; ++by)
    for (int bx = 0; bx < 8; ++bx) {
      if (bx == 0 && by == 0) continue;
      EXPECT_EQ(shot.At((bx * 100 + 50) * 128 / 100, (by * 100 + 50) * 128 / 100), Rgb(BlockColour(bx, by)))
          << bx << "," << by;
    }
  // The real pointer over screen pixel (640, 384) is over scene pixel (500, 300).
  EXPECT_TRUE(PointerMapsTo(640, 384, 500, 300));
  // Back to the window: 800 x 600, 1:1.
  d_->SetFullscreen(false);
  ASSERT_TRUE(WaitForSurface(800, 600));
  d_->Present(scene, {}, {});
  EXPECT_EQ(d_->SceneView(), (TRectI{0, 0, 800, 600}));
}

TEST_F(XvfbDisplay, AWideScreenLetterboxesTheScene) {
  StartServer(1280, 720);
  d_->CreateMainWindow("Quillory", 800, 600);
  d_->ShowMainWindow();
  d_->SetFullscreen(true);
  ASSERT_TRUE(WaitForSurface(1280, 720));
  const TBitmap32 scene = BlockScene();
  d_->Present(scene, {}, {});
  EXPECT_EQ(d_->SceneView(), (TRectI{160, 0, 1120, 720}));
  const auto shot = server_.Screenshot();
  ASSERT_EQ(shot.Width, 1280);
  EXPECT_EQ(shot.At(159, 0), 0u);  // the bars are black
  EXPECT_EQ(shot.At(1120, 719), 0u);
  EXPECT_EQ(shot.At(0, 360), 0u);
  EXPECT_EQ(shot.At(160, 0), Rgb(Marker));
  EXPECT_EQ(shot.At(1119, 719), Rgb(BlockColour(7, 5)));
  EXPECT_EQ(shot.At(160 + 540, 420), Rgb(BlockColour(4, 3)));  // scene (450, 350)
  // The pointer at the scene's corners, its middle and in the left bar.
  EXPECT_TRUE(PointerMapsTo(1119, 719, 799, 599));
  EXPECT_TRUE(PointerMapsTo(160, 0, 0, 0));
  EXPECT_TRUE(PointerMapsTo(640, 360, 400, 300));
  EXPECT_TRUE(PointerMapsTo(100, 7, 0, 5));
}

TEST_F(XvfbDisplay, TheSplashIsPaintedWhereItIsPut) {
  StartServer(1024, 768);
  TBitmap32 pic(500, 300);
  pic.Clear(q::Color32(10, 200, 30));
  d_->ShowSplash(pic, 262, 234);
  const auto shot = server_.Screenshot();
  ASSERT_EQ(shot.Width, 1024);
  EXPECT_EQ(shot.At(262, 234), 0x0AC81Eu);
  EXPECT_EQ(shot.At(761, 533), 0x0AC81Eu);
  EXPECT_NE(shot.At(261, 234), 0x0AC81Eu);
  d_->CloseSplash();
}

TEST_F(XvfbDisplay, GameCursorsAreColourCursors) {
  StartServer(1024, 768);
  d_->CreateMainWindow("Quillory", 800, 600);
  d_->ShowMainWindow();
  TBitmap32 arrow(32, 32);
  arrow.Clear(0);
  for (int i = 0; i < 16; ++i) arrow.SetPixel(i, i, q::clWhite32);
  d_->SetCursorPicture(1, arrow, 0, 0);
  d_->SetCursorPicture(2, arrow, 0, 0);
  d_->SetCursor(1);
  SDL_Cursor* one = SDL_GetCursor();
  EXPECT_NE(one, SDL_GetDefaultCursor());
  d_->SetCursor(2);
  EXPECT_NE(SDL_GetCursor(), one);
  EXPECT_NE(SDL_GetCursor(), SDL_GetDefaultCursor());
  d_->SetCursor(0);
  EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
  d_->SetCursor(2);
  d_->SetCursorPicture(2, TBitmap32(), 0, 0);  // replaced while in use
  EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
}


// Where SDL cannot show its message box (no zenity, no core fonts, as on
// this X server), the game's own box shows the wrapped text with an OK
// button, never wider than the screen, and a click on OK ends it.
TEST_F(XvfbDisplay, TheGamesOwnErrorBoxShowsTheTextAndEndsOnOk) {
  StartServer(1280, 800);
  if (qt::FindProgram("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  std::string text = "The game in progress is not saved: the saved game \"";
  for (int i = 0; i < 8; ++i) text += "/a-rather-long-folder-name-" + std::to_string(i);
  text += "/SAVED/LASTGAME.SVE\", which the start could not resume, is kept as it is";
  const std::string wrapped = q::WrapText(text, 72);
  TBitmap32 picture;
  const TRectI ok = q::PaintErrorBox(picture, wrapped, 1240);
  ASSERT_LE(picture.Width(), 1240);
  const int left = (1280 - picture.Width()) / 2, top = (800 - picture.Height()) / 2;
  std::atomic<bool> returned{false};
  int clicks = 0;
  qt::TXvfbServer::TShot shot;
  std::thread clicker([&] {
    // The box is on the screen once its OK button is (on a busy machine it
    // may take seconds); then OK is clicked, again every two seconds while
    // the box stays. No event is pushed from here: SDL's wake-up of the
    // waiting thread names a window that may be gone by then.
    const int cx = left + (ok.Left + ok.Right) / 2, cy = top + (ok.Top + ok.Bottom) / 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      shot = server_.Screenshot();
      if (shot.Width == 1280 && shot.At(cx - 30, top + ok.Top + 3) == 0x4B2E6Eu) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string click =
        "xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " click 1 >/dev/null 2>&1";
    while (!returned && std::chrono::steady_clock::now() < deadline) {
      std::system(click.c_str());
      ++clicks;
      for (int i = 0; i < 40 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Never a hang: without its server the box's program ends (and fails).
    if (!returned) server_.Stop();
  });
  d_->ShowOwnErrorBox("Quillory", wrapped);
  returned = true;
  clicker.join();
  EXPECT_LE(clicks, 3) << "a click on OK ends the box";
  ASSERT_EQ(shot.Width, 1280);
  EXPECT_EQ(shot.At(left + 4, top + 4), 0xF4EEDDu) << "the box's paper";
  int ink = 0;
  for (int y = top + 24; y < top + ok.Top - 24; ++y)
    for (int x = left + 24; x < left + picture.Width() - 24; ++x)
      ink += shot.At(x, y) == Rgb(picture.Pixel(x - left, y - top)) && (shot.At(x, y) & 0xFF) < 0x80;
  EXPECT_GT(ink, 200) << "the text is on the screen";
  EXPECT_EQ(shot.At(left + (ok.Left + ok.Right) / 2 - 30, top + ok.Top + 3), 0x4B2E6Eu) << "the OK button";
}

}  // namespace
