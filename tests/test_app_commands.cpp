// Game commands through the real loop onto the real board renderer: two
// commands that arrive before one frame (take-back keys, the take-back
// button and the key, hint keys, a key and a click) are handled one frame
// apart, so every tile whose look they change is drawn again, and the scene
// ends as a whole render of the model.
#include "tests/test_play_support.h"

#include "tests/test_app_support.h"

using namespace q;

namespace qt {
namespace {

constexpr std::uint16_t KeyH = 72;

class LoopCommands : public PlayScreen {
 public:
  void SetUp() override {
    ResetMainState();
    ResetLoopState();
    PlayScreen::SetUp();
    display.UseForFrameTimer();
    HiTimer.Init();
    MainHooks.RenderBoardToScene = RenderBoardToScene;
    MainHooks.RedrawDirtyTiles = RedrawDirtyTiles;
    MainState.IdleInstalled = true;
    GameState = gsPlaying;
    MousePos = {-1, -1};
    RowOfTwoPairs();
  }
  void TearDown() override { ResetMahJonggView(); }
  // One turn of the loop: the waiting events, then a frame 16 ms later.
  // Returns the clock the frame drew at.
  std::uint32_t Turn() {
    DrainEvents();
    const std::uint32_t drawn = GameClock;
    display.NowUs += 16'000;
    RunFrame();
    return drawn;
  }
  void Turns(int N) {
    for (int i = 0; i < N; ++i) Turn();
  }
  void Click(std::uint16_t T) {
    const TScenePoint p = HitPoint(T);
    display.PushMouse(TInputEvent::MouseMove, p.X, p.Y);
    display.PushMouse(TInputEvent::MouseButtonDown, p.X, p.Y);
    display.PushMouse(TInputEvent::MouseButtonUp, p.X, p.Y);
    Turns(3);
  }
  // Both pairs of the row removed through the loop, their fades over.
  void RemoveBothPairs() {
    for (std::uint16_t t : {1, 4, 2, 3}) Click(t);
    ASSERT_EQ(UndoCount, 2);
    Turns(20);
  }
  TFakeDisplay display;
};

struct TCommandRow {
  const char* name;
  std::function<void(LoopCommands&)> before;  // through the loop, frames run
  std::function<void(TFakeDisplay&)> act;     // events pushed before one frame
  std::function<bool()> after;                // the model afterwards
};

TEST_F(LoopCommands, TwoCommandsBeforeOneFrameAreBothDrawn) {
  const TScenePoint button = {Geometry.ButtonRects[3].Left + 2, Geometry.ButtonRects[3].Top + 2};
  const std::vector<TCommandRow> table = {
      {"two take-back keys", [](LoopCommands& t) { t.RemoveBothPairs(); },
       [](TFakeDisplay& d) {
         d.PushKey(VK_BACK);
         d.PushKey(VK_BACK);
       },
       [] { return UndoCount == 0; }},
      {"the take-back button, then the key before the next frame",
       [&](LoopCommands& t) {
         t.RemoveBothPairs();
         t.display.PushMouse(TInputEvent::MouseMove, button.X, button.Y);
         t.display.PushMouse(TInputEvent::MouseButtonDown, button.X, button.Y);
         t.Turns(2);  // the button takes back in the second frame
         EXPECT_EQ(UndoCount, 1);
       },
       [&](TFakeDisplay& d) {
         d.PushMouse(TInputEvent::MouseButtonUp, button.X, button.Y);
         d.PushKey(VK_BACK);
       },
       [] { return UndoCount == 0; }},
      {"two hint keys, the selection without a free partner",
       [](LoopCommands& t) {
         HintsLeft = HintAllowance = 4;
         t.Click(7);
         EXPECT_EQ(SelectionState.SelectedTile, 7);
       },
       [](TFakeDisplay& d) {
         d.PushKey(KeyH);
         d.PushKey(KeyH);
       },
       [] { return SelectionState.SelectedTile == 0 && SelectionState.HintTile != 0; }},
      {"a take-back key, then a click on another tile",
       [](LoopCommands& t) {
         t.RemoveBothPairs();
         t.Click(5);
         const TScenePoint p = HitPoint(6);
         t.display.PushMouse(TInputEvent::MouseMove, p.X, p.Y);
         t.Turns(2);
       },
       [](TFakeDisplay& d) {
         const TScenePoint p = HitPoint(6);
         d.PushKey(VK_BACK);
         d.PushMouse(TInputEvent::MouseButtonDown, p.X, p.Y);
         d.PushMouse(TInputEvent::MouseButtonUp, p.X, p.Y);
       },
       [] { return UndoCount == 1 && SelectionState.SelectedTile == 6; }},
  };
  for (const TCommandRow& row : table) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    RenderBoardToScene();
    row.before(*this);
    row.act(display);
    std::uint32_t drawn = 0;
    for (int f = 0; f < 30; ++f) drawn = Turn();
    EXPECT_TRUE(LoopState.Pending.empty());
    EXPECT_TRUE(row.after());
    // The scene is the board as the model stands at the last frame's time.
    const std::uint32_t clock = GameClock;
    GameClock = drawn;
    const TBitmap32 ref = RenderWithoutRemoved();
    GameClock = clock;
    EXPECT_EQ(PixelsDiffering(ref), 0);
  }
}

}  // namespace
}  // namespace qt
