// The real game through the real loop with a display that keeps its own copy
// of the screen from what is presented: after every present that copy must
// equal the scene, over a scripted sequence (the name typed at the first
// start with its caret, a new deal with its start fade, hovering, a pair
// clicked, the clock ticking, pause, the menu). So the presented rectangles
// cover every pixel that changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "app/Startup.h"
#include "app/u_CheckSystem2D.h"
#include "tests/test_app_support.h"

using namespace q;
namespace fs = std::filesystem;

namespace qt {
namespace {

const std::string ExeFolder = fs::path(QUILLORY_DATA_DIR).parent_path().string();

// The fake display that also keeps the screen as presented.
struct TMirrorDisplay : TFakeDisplay {
  TBitmap32 Screen;
  int Mismatches = 0;
  int Checked = 0;
  std::string FirstMismatch;
  std::set<std::string> PanelCaptions;  // Label1 as presented while the name is typed
  bool CaretInk = false;                 // the caret's pixels reached the panel picture
  void Present(const TBitmap32& Scene, const TOverlay& O, const std::vector<TRectI>& Dirty) override {
    TFakeDisplay::Present(Scene, O, Dirty);
    if (Dirty.empty() || Screen.Width() != Scene.Width() || Screen.Height() != Scene.Height()) {
      Screen = Scene;
    } else {
      for (const TRectI& r : Dirty) Scene.DrawTo(Screen, r.Left, r.Top, r);
    }
    ++Checked;
    for (int y = 0; y < Scene.Height(); ++y)
      if (std::memcmp(Scene.ScanLine(y), Screen.ScanLine(y), static_cast<std::size_t>(Scene.Width()) * 4) != 0) {
        if (Mismatches++ == 0)
          FirstMismatch = "row " + std::to_string(y) + ", state " + std::to_string(GameState) + ", menu " +
                          std::to_string(MenuOpen) + ", screen " + std::to_string(MenuScreen);
        break;
      }
    if (MenuOpen && MenuScreen == 98 && O.Picture) {
      const TLabel& l = MenuForm.Label1;
      PanelCaptions.insert(l.Caption);
      if (l.Caption == "_") {
        // Ink: any pixel of the label that differs from the one left of it.
        const TColor32 back = O.Picture->Pixel(std::max(l.Left - 2, 0), l.Top + 1);
        for (int y = l.Top; y < std::min(l.Top + l.Height, O.Picture->Height()); ++y)
          for (int x = l.Left; x < std::min(l.Left + l.Width, O.Picture->Width()); ++x)
            CaretInk = CaretInk || O.Picture->Pixel(x, y) != back;
      }
    }
  }
};

class LoopDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEverything();
    StartupOptions = TStartupOptions{true, 7};
    SetSoundDeviceProbe(nullptr);
    xdg = dir.Path() / "xdg";
    fs::create_directories(xdg);
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    ::setenv("LANG", "en_GB.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    display.UseForFrameTimer();
  }
  void TearDown() override {
    ResetMahJonggView();
    ::unsetenv("XDG_DATA_HOME");
  }
  TScratchDir dir;
  fs::path xdg;
  TMirrorDisplay display;
};

constexpr std::uint16_t KeyP = 80;

// A free tile's centre on the screen.
bool FreeTilePoint(int& X, int& Y, std::uint32_t& Tile) {
  for (std::uint32_t t = 1; t <= TileCount; ++t)
    if (Tiles[static_cast<long>(t)].Face > 0 && Tiles[static_cast<long>(t)].Free && PointOfTile(t, X, Y)) {
      Tile = t;
      return true;
    }
  return false;
}

TEST_F(LoopDamage, PresentedRectanglesCoverEveryChange) {
  int step = 0;
  std::uint64_t mark = 0;  // frame at which the current step began
  std::uint64_t seen = 0;  // frame last looked at
  int frames98 = 0;
  std::vector<int> steps;
  display.OnWait = [&](TFakeDisplay& d, std::uint64_t) {
    const std::uint64_t f = LoopState.FramesRun;
    if (f > 20000 || d.Waits > 200000) {  // a script that stalls ends the game
      d.PushQuit();
      return;
    }
    if (f == mark || f == seen) return;  // one look per frame
    seen = f;
    auto next = [&] {
      ++step;
      mark = f;
      steps.push_back(step);
    };
    const std::uint64_t since = f - mark;
    switch (step) {
      case 0:  // the name screen: watch the caret for a second, then type
        if (!MenuOpen || MenuScreen != 98) break;
        if (++frames98 == 60) {
          d.PushText("Ann");
          next();
        }
        break;
      case 1:
        if (since >= 20) {
          d.PushKey(VK_RETURN);
          next();
        }
        break;
      case 2:  // leave the screens after the name until the main menu
        if (since < 10) break;
        mark = f;
        if (MenuOpen && MenuScreen == 1) {
          // "New game": a fresh deal with its start fade.
          const int x = 40 + 436 + 128, y = 30 + 252 + 16;  // the large panel's place plus the button's
          d.PushMouse(TInputEvent::MouseMove, x, y);
          d.PushMouse(TInputEvent::MouseButtonDown, x, y);
          d.PushMouse(TInputEvent::MouseButtonUp, x, y);
          next();
        } else {
          d.PushKey(VK_ESCAPE);  // closes the screen after the name, opens the main menu
        }
        break;
      case 3:  // the fade runs to play
        if (GameState == gsPlaying && !MenuOpen && since > 5) next();
        if (since > 600) d.PushQuit();
        break;
      case 4: {  // hover a free tile for a while (the clock ticks meanwhile)
        int x, y;
        std::uint32_t t;
        if (since == 1 && FreeTilePoint(x, y, t)) d.PushMouse(TInputEvent::MouseMove, x, y);
        if (since >= 80) next();
        break;
      }
      case 5: {  // click a matching pair
        std::vector<std::uint32_t> free;
        for (std::uint32_t t = 1; t <= TileCount; ++t)
          if (Tiles[static_cast<long>(t)].Face > 0 && Tiles[static_cast<long>(t)].Free) free.push_back(t);
        for (std::size_t i = 0; i < free.size(); ++i)
          for (std::size_t j = i + 1; j < free.size(); ++j)
            if (Matching(free[i], free[j])) {
              int ax, ay, bx, by;
              if (PointOfTile(free[i], ax, ay) && PointOfTile(free[j], bx, by)) {
                for (auto [x, y] : {std::pair{ax, ay}, std::pair{bx, by}}) {
                  d.PushMouse(TInputEvent::MouseMove, x, y);
                  d.PushMouse(TInputEvent::MouseButtonDown, x, y);
                  d.PushMouse(TInputEvent::MouseButtonUp, x, y);
                }
                next();
                return;
              }
            }
        next();
        break;
      }
      case 6:  // the score runs up, the clock ticks; then pause
        if (since >= 90) {
          d.PushKey(KeyP);
          next();
        }
        break;
      case 7:  // paused (the message pulses); resume
        if (since >= 90) {
          d.PushKey(KeyP);
          next();
        }
        break;
      case 8:  // the menu over the board
        if (since >= 30) {
          d.PushKey(VK_ESCAPE);
          next();
        }
        break;
      case 9:  // a while behind the menu, then back and a last frame or two
        if (since >= 40) {
          d.PushKey(VK_ESCAPE);
          next();
        }
        break;
      case 10:
        if (since >= 30) {
          d.PushQuit();
          next();
        }
        break;
      default:
        break;
    }
  };
  ASSERT_EQ(RunQuillory(ExeFolder), 0);
  EXPECT_EQ(step, 11) << "the script stopped early, frames " << LoopState.FramesRun << ", state "
                      << int(GameState) << ", menu " << MenuOpen << " screen " << int(MenuScreen);
  EXPECT_GT(display.Checked, 100);
  EXPECT_EQ(display.Mismatches, 0) << display.FirstMismatch;
  // The caret blinks on the empty name field from the start.
  EXPECT_TRUE(display.PanelCaptions.count("_")) << "no caret on the empty name";
  EXPECT_TRUE(display.PanelCaptions.count(""));
  EXPECT_TRUE(display.CaretInk);
  EXPECT_TRUE(display.PanelCaptions.count("Ann_"));
}

}  // namespace
}  // namespace qt
