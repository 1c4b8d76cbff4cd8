// The main form without data files: the frame loop's branches and clock, the
// end-of-layout and banner rules, the caret, tile clicks on a small layout,
// the game buttons, the keys, name typing, pause and menu, the penalties.
#include <gtest/gtest.h>

#include "tests/test_app_support.h"
#include "tests/test_rules_support.h"

using namespace q;

namespace qt {
namespace {

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEverything();
    for (int s = 1; s <= SoundSlotCount; ++s) SampleHandles[s] = SampleOf(s);
    SoundOn = true;
    display.UseForFrameTimer();
    HiTimer.Init();
    InstallRecordingHooks();
    RenderState.BoardDrawn = true;  // no board to render here
    MousePos = {-1, -1};
    GameClock = 10000;
  }
  void TearDown() override { ResetMahJonggView(); }
  // Four free tiles far apart: faces 1, 1, 2, 2 (groups 1, 1, 2, 2).
  void FourTiles(std::vector<int> faces = {1, 1, 2, 2}) {
    SetLayout(SeparateTiles(static_cast<int>(faces.size())));
    SetFaces(faces);
    RecomputeBoard(true);
    CountTilesLeft();
  }
  void Click(std::uint32_t Tile) {
    SelectionState.HoverTile = Tile;
    SceneMouseDown(mbLeft, 0, 0);
    SceneMouseUp(mbLeft, 0, 0);
  }
  TScratchDir dir;
  TFakeSoundLibrary lib;
  TSoundLog sounds{lib};
  TFakeDisplay display;
};

// ---------------------------------------------------------------- frame loop

struct TBranchCase {
  std::uint8_t State;
  bool MenuOpen, EffectsOff, Extras, NewHigh;
  std::vector<std::string> Calls;
};

TEST_F(AppTest, FrameBranchPerState) {
  const std::vector<TBranchCase> cases = {
      {gsPlaying, false, false, false, false,
       {"RedrawDirtyTiles", "UpdateStatusDisplay", "UpdateFacePanels", "DrawButtons"}},
      {gsPlaying, false, false, true, false,
       {"RedrawDirtyTiles", "UpdateStatusDisplay", "UpdateFacePanels", "DrawButtons", "DrawBonusPopup",
        "DrawShuffleIcons", "DrawHintIcons", "DrawFps(1)"}},
      {gsPaused, true, false, false, false, {}},
      {gsPaused, false, false, false, false, {"DrawPauseMessage", "DrawButtons"}},
      {gsPaused, false, true, false, false, {"DrawButtons"}},
      {gsReshuffling, false, false, false, false, {"ShuffleTransitionTick", "UpdateStatusDisplay"}},
      {gsStarting, false, false, false, false, {"StartFadeTick"}},
      {gsGameOver, false, false, false, false, {"DrawButtons", "UpdateStatusDisplay"}},
      {gsGameOver, false, false, false, true, {"DrawGameOverMessage", "DrawButtons", "UpdateStatusDisplay"}},
      {gsGameOver, false, true, false, true, {"DrawButtons", "UpdateStatusDisplay"}},
      {0, false, false, false, false, {}},
      {111, false, false, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.State) + (c.MenuOpen ? " menu" : "") + (c.Extras ? " extras" : ""));
    FourTiles();
    GameState = c.State;
    MenuOpen = c.MenuOpen;
    EffectsOff = c.EffectsOff;
    NewHighScore = c.NewHigh;
    GameOverTime = GameClock;  // no banner yet
    RemoveStartTime = GameClock;
    SpeedMatchTile = c.Extras ? 1 : 0;
    ShufflesLeft = c.Extras ? 2 : 0;
    HintsLeft = c.Extras ? 2 : 0;
    RenderState.CachedShuffles = 0;
    RenderState.CachedHints = 0;
    MainState.ShowFps = c.Extras;
    HookLog().clear();
    GameIdle();
    EXPECT_EQ(TakeLog(), c.Calls);
  }
}

TEST_F(AppTest, PausedBehindMenuSetsTheCursor) {
  GameState = gsPaused;
  MenuOpen = true;
  CursorMode = 1;
  GameIdle();
  EXPECT_EQ(display.CursorIndex, 1);
}

TEST_F(AppTest, ClockStepTable) {
  // Microseconds of a frame -> milliseconds added (a half to the even neighbour).
  const std::vector<std::pair<std::uint64_t, std::uint32_t>> cases = {
      {16500, 16}, {17500, 18}, {16499, 16}, {16501, 17}, {400, 0}, {500, 0}, {501, 1}, {1500, 2}, {0, 0}};
  GameState = 0;
  for (auto [us, ms] : cases) {
    HiTimer.Init();
    const std::uint32_t before = GameClock;
    display.NowUs += us;
    GameIdle();
    EXPECT_EQ(GameClock - before, ms) << us << " us";
  }
}

TEST_F(AppTest, EndOfLayoutRuleAt1255And1256) {
  struct TCase {
    std::uint32_t Clock;
    bool TilesLeftOver;
    std::uint8_t StateAfter;
  };
  const std::vector<TCase> cases = {
      {1255, false, gsPlaying}, {1256, false, gsGameOver}, {1255, true, gsPlaying}, {1256, true, gsReshuffling}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Clock) + (c.TilesLeftOver ? " tiles" : " empty"));
    // Two tiles of different groups: no move; or no tile at all.
    FourTiles({1, 2});
    if (!c.TilesLeftOver) {
      NegateTile(1);
      NegateTile(2);
      RecomputeBoard(false);
      CountTilesLeft();
    }
    ASSERT_EQ(MovesAvailable, 0);
    GameState = gsPlaying;
    MenuOpen = false;
    RemoveStartTime = 1000;
    GameClock = c.Clock;
    Score = 500;
    ShownScore = 300;
    ShufflesLeft = 2;
    ShuffleAllowance = 3;
    GameIdle();
    EXPECT_EQ(GameState, c.StateAfter);
    if (c.StateAfter == gsReshuffling) {
      EXPECT_EQ(Score, 500);  // no penalty
      EXPECT_EQ(ShownScore, 500);
      EXPECT_EQ(ShufflesLeft, 1);
    }
  }
}

TEST_F(AppTest, EndOfLayoutRuleOnlyWhilePlaying) {
  // A button of the same frame paused the game: no reshuffle behind it.
  FourTiles({1, 2});
  GameState = gsPlaying;
  RemoveStartTime = 1000;
  GameClock = 5000;
  Geometry.ButtonRects[4] = {10, 10, 20, 20};
  MousePos = {15, 15};
  MouseDown = true;
  GameIdle();
  EXPECT_EQ(GameState, gsPaused);
}

TEST_F(AppTest, BannerFiveSecondsAfterTheEnd) {
  GameState = gsGameOver;
  GameOverTime = 20000;
  for (std::uint32_t clock : {25000u, 25001u, 30000u}) {
    GameClock = clock;
    HookLog().clear();
    sounds.Played();
    GameIdle();
    const auto log = TakeLog();
    const bool drawn = std::find(log.begin(), log.end(), "DrawGameOverBanner") != log.end();
    EXPECT_EQ(drawn, clock == 25001u) << clock;
    EXPECT_EQ(sounds.Played() == std::vector<int>{ssButton}, clock == 25001u) << clock;
  }
  EXPECT_EQ(GameOverTime, BannerShownTime);
}

TEST_F(AppTest, CaretPhases) {
  NameEntryAllowed = true;
  NameEntryActive = true;
  MenuOpen = true;
  GameState = gsPaused;
  NameEntry = "Ann";
  struct TCase {
    std::uint32_t Clock;
    std::string Caption;
  };
  // Even (clock div 300): caret shown; odd: hidden.
  for (const TCase& c : std::vector<TCase>{{0, "Ann_"}, {299, "Ann_"}, {300, "Ann"}, {599, "Ann"}, {600, "Ann_"}}) {
    GameClock = c.Clock;
    HookLog().clear();
    GameIdle();
    EXPECT_EQ(Label1(), c.Caption) << c.Clock;
  }
  // Written only when the phase changes.
  GameClock = 601;
  HookLog().clear();
  GameIdle();
  EXPECT_TRUE(TakeLog().empty());
  // Typing ends: the caret goes from the next frame on.
  NameEntryActive = false;
  GameClock = 602;
  GameIdle();
  EXPECT_EQ(Label1(), "Ann");
}

// ---------------------------------------------------------------- tile clicks

TEST_F(AppTest, TileClickTable) {
  FourTiles();
  GameState = gsPlaying;
  // Covered tile: Error, nothing changes.
  Tiles[3].Free = false;
  Click(3);
  EXPECT_EQ(sounds.Played(), std::vector<int>{ssError});
  EXPECT_EQ(SelectionState.SelectedTile, 0);
  Tiles[3].Free = true;
  // Select with Clack, again deselects with Clack.
  Click(1);
  EXPECT_EQ(SelectionState.SelectedTile, 1);
  Click(1);
  EXPECT_EQ(SelectionState.SelectedTile, 0);
  EXPECT_EQ(sounds.Played(), (std::vector<int>{ssClack, ssClack}));
  // Non-matching second tile becomes the selection; a matching one is taken.
  Click(1);
  Click(3);
  EXPECT_EQ(SelectionState.SelectedTile, 3);
  Click(4);
  EXPECT_LT(Tiles[3].Face, 0);
  EXPECT_LT(Tiles[4].Face, 0);
  EXPECT_EQ(SelectionState.LastActionTime, GameClock);
}

TEST_F(AppTest, WholeHintPairTakenWithOneClick) {
  FourTiles();
  GameState = gsPlaying;
  SelectionState.HintTile = 1;
  SelectionState.HintPartner = 2;
  sounds.Played();
  Click(2);
  EXPECT_LT(Tiles[1].Face, 0);
  EXPECT_LT(Tiles[2].Face, 0);
  for (int s : sounds.Played()) EXPECT_NE(s, ssClack);
}

TEST_F(AppTest, FirstStepHintAndAMatchingClick) {
  FourTiles();
  GameState = gsPlaying;
  SelectionState.HintTile = 1;
  Click(2);  // matches the hint tile: both go
  EXPECT_LT(Tiles[1].Face, 0);
  EXPECT_LT(Tiles[2].Face, 0);
  // A non-matching click selects that tile and clears the hint.
  SelectionState.HintTile = 3;
  ResetRenderState();
  RenderState.BoardDrawn = true;
  FourTiles();
  SelectionState = TSelectionState{};
  SelectionState.HintTile = 3;
  Click(1);
  EXPECT_EQ(SelectionState.SelectedTile, 1);
  EXPECT_EQ(SelectionState.HintTile, 0);
  EXPECT_EQ(RenderState.RedrawHintPair[1], 3);
}

TEST_F(AppTest, ShowPartnersRefusesALoneTile) {
  FourTiles({1, 2, 2, 5});
  GameState = gsPlaying;
  ShowPartners = true;
  sounds.Played();
  Click(1);
  EXPECT_EQ(sounds.Played(), std::vector<int>{ssError});
  EXPECT_EQ(SelectionState.SelectedTile, 0);
  Click(2);
  EXPECT_EQ(SelectionState.SelectedTile, 2);
}

TEST_F(AppTest, ClickInOtherStatesOnlyPresses) {
  FourTiles();
  for (std::uint8_t st : {gsPaused, gsStarting, gsReshuffling}) {
    GameState = st;
    SelectionState.HoverTile = 1;
    SceneMouseDown(mbLeft, 0, 0);
    EXPECT_TRUE(MouseDown);
    EXPECT_EQ(SelectionState.SelectedTile, 0);
    SceneMouseUp(mbLeft, 0, 0);
    EXPECT_FALSE(MouseDown);
  }
}

TEST_F(AppTest, GameOverClickAfterTheBannerOpensTheMenu) {
  Geometry.ClipRect = {106, 0, 800, 600};
  GameState = gsGameOver;
  struct TCase {
    std::uint32_t OverTime;
    int X, Y;
    bool Opens;
  };
  for (const TCase& c : std::vector<TCase>{
           {20000, 300, 300, false}, {BannerShownTime, 300, 300, true}, {BannerShownTime, 106, 300, false},
           {BannerShownTime, 300, 0, false}, {BannerShownTime, 799, 599, true}, {BannerShownTime, 800, 300, false}}) {
    MenuOpen = false;
    GameOverTime = c.OverTime;
    MousePos = {c.X, c.Y};
    SceneMouseDown(mbLeft, c.X, c.Y);
    EXPECT_EQ(MenuOpen, c.Opens) << c.X << "," << c.Y;
  }
  // A click beside the open menu (the quit question, say) leaves it open.
  GameOverTime = BannerShownTime;
  MousePos = {300, 300};
  SceneMouseDown(mbLeft, 300, 300);
  ASSERT_TRUE(MenuOpen);
  SceneMouseDown(mbLeft, 300, 300);
  EXPECT_TRUE(MenuOpen);
}

// ---------------------------------------------------------------- game buttons

TEST_F(AppTest, ButtonHeldTriggersOnce) {
  FourTiles();
  GameState = gsPlaying;
  ShufflesLeft = 4;
  ShuffleAllowance = 4;
  Geometry.ButtonRects[1] = {10, 10, 20, 20};
  MousePos = {20, 20};  // inclusive bounds
  MouseDown = true;
  HandleGameButtons();
  EXPECT_EQ(GameState, gsReshuffling);
  EXPECT_EQ(HoverButton, 1);
  EXPECT_TRUE(ClickHandled);
  GameState = gsPlaying;  // the transition ended; still held
  HandleGameButtons();
  EXPECT_EQ(GameState, gsPlaying);
}

// A tap (press and release between two frames), or a move and a click that
// arrive together, act as a slow click: each press or release waits for a
// frame after the mouse event before it, and the events keep their order.
TEST_F(AppTest, AQuickTapOnAButtonActsLikeASlowClick) {
  FourTiles();
  GameState = gsPlaying;
  ShufflesLeft = 4;
  ShuffleAllowance = 4;
  Geometry.ButtonRects[1] = {10, 10, 20, 20};
  MainState.IdleInstalled = true;
  display.PushMouse(TInputEvent::MouseMove, 15, 15);
  display.PushMouse(TInputEvent::MouseButtonDown, 15, 15);
  display.PushMouse(TInputEvent::MouseButtonUp, 15, 15);
  display.PushKey(80);  // P: must not overtake the click
  DrainEvents();
  EXPECT_EQ(MousePos, (TScenePoint{15, 15}));
  EXPECT_FALSE(MouseDown) << "the press waits for a frame";
  RunFrame();
  DrainEvents();
  EXPECT_TRUE(MouseDown);
  EXPECT_EQ(LoopState.Pending.size(), 2u) << "the release waits, and the key behind it";
  RunFrame();  // the buttons' test sees the press
  EXPECT_EQ(GameState, gsReshuffling);
  DrainEvents();
  EXPECT_FALSE(MouseDown);
  EXPECT_TRUE(LoopState.Pending.empty());
}

TEST_F(AppTest, ButtonHeldThroughTransitionTriggersWhenPlayResumes) {
  GameState = gsReshuffling;
  FourTiles();
  ShufflesLeft = 4;
  ShuffleAllowance = 4;
  Geometry.ButtonRects[1] = {10, 10, 20, 20};
  MousePos = {15, 15};
  MouseDown = true;
  GameIdle();  // not tested during the transition
  EXPECT_FALSE(ClickHandled);
  GameState = gsPlaying;
  HandleGameButtons();
  EXPECT_EQ(GameState, gsReshuffling);
}

TEST_F(AppTest, ButtonSlidOffAndOntoAnother) {
  FourTiles();
  GameState = gsPlaying;
  Geometry.ButtonRects[4] = {10, 10, 20, 20};
  Geometry.ButtonRects[5] = {30, 10, 40, 20};
  MouseDown = true;
  MousePos = {25, 15};  // between the buttons: nothing
  HandleGameButtons();
  EXPECT_EQ(HoverButton, 0);
  EXPECT_FALSE(ClickHandled);
  MousePos = {35, 15};  // onto the menu button: once
  HandleGameButtons();
  EXPECT_TRUE(MenuOpen);
}

TEST_F(AppTest, RefusedButtonDropsThePress) {
  GameState = gsGameOver;
  Geometry.ButtonRects[4] = {10, 10, 20, 20};
  MousePos = {15, 15};
  MouseDown = true;
  HandleGameButtons();
  EXPECT_FALSE(MouseDown);
  EXPECT_FALSE(ClickHandled);
  EXPECT_EQ(GameState, gsGameOver);
  EXPECT_TRUE(RenderState.ButtonRedraw[4]);
}

// ---------------------------------------------------------------- keys

TEST_F(AppTest, KeysByState) {
  FourTiles();
  ShufflesLeft = 4;
  ShuffleAllowance = 4;
  HintsLeft = 4;
  HintAllowance = 4;
  // P pauses and resumes while the menu is closed.
  GameState = gsPlaying;
  FormKeyDown('P', false);
  EXPECT_EQ(GameState, gsPaused);
  FormKeyDown('P', false);
  EXPECT_EQ(GameState, gsPlaying);
  // H while playing gives a hint pair.
  FormKeyDown('H', false);
  EXPECT_NE(SelectionState.HintTile, 0);
  EXPECT_NE(SelectionState.HintPartner, 0);
  // I shows the frame rate while held.
  FormKeyDown('I', false);
  EXPECT_TRUE(MainState.ShowFps);
  HookLog().clear();
  FormKeyUp('I', false);
  EXPECT_FALSE(MainState.ShowFps);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"DrawFps(0)"});
  // S reshuffles.
  FormKeyDown('S', false);
  EXPECT_EQ(GameState, gsReshuffling);
  // H and S do nothing outside play; P does nothing in a transition.
  FormKeyDown('P', false);
  EXPECT_EQ(GameState, gsReshuffling);
  GameState = gsGameOver;
  FormKeyDown('P', false);
  EXPECT_EQ(GameState, gsGameOver);
  // Esc opens the menu after the game, and closes it again.
  FormKeyDown(VK_ESCAPE, false);
  EXPECT_TRUE(MenuOpen);
  FormKeyDown(VK_ESCAPE, false);
  EXPECT_FALSE(MenuOpen);
  // Esc on screen 98 with the menu open does nothing.
  GameState = gsPlaying;
  ToggleMenu(true);
  FormKeyDown(VK_ESCAPE, false);
  EXPECT_TRUE(MenuOpen);
  // Refused only while the menu is open: screen 98 left over after closing.
  MenuOpen = false;
  GameState = gsPaused;
  FormKeyDown(VK_ESCAPE, false);
  EXPECT_TRUE(MenuOpen);
}

TEST_F(AppTest, BackspaceTakesBack) {
  FourTiles();
  GameState = gsPlaying;
  Click(1);
  Click(2);
  ASSERT_EQ(UndoCount, 1);
  FormKeyDown(VK_BACK, false);
  EXPECT_EQ(UndoCount, 0);
  EXPECT_GT(Tiles[1].Face, 0);
}

// ---------------------------------------------------------------- name typing

class NameTypingTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    GameState = gsPaused;
    MenuOpen = true;
    MenuScreen = 98;
    NameEntryAllowed = true;
    NameEntryActive = true;
    NameEntry.clear();
  }
};

TEST_F(NameTypingTest, EnglishKeyboard) {
  // Shift+A, then b, then 7 (the text events of an English keyboard).
  FormKeyPress("A");
  FormKeyPress("b");
  FormKeyPress("7");
  EXPECT_EQ(NameEntry, "Ab7");
  EXPECT_EQ(Label1(), "Ab7");
  // Characters the name does not take.
  FormKeyPress("!;_'`");
  EXPECT_EQ(NameEntry, "Ab7");
  FormKeyPress(" -");
  EXPECT_EQ(NameEntry, "Ab7 -");
  FormKeyDown(VK_BACK, false);
  EXPECT_EQ(NameEntry, "Ab7 ");
  // P types nothing by key and does not pause.
  FormKeyDown('P', false);
  EXPECT_EQ(GameState, gsPaused);
}

TEST_F(NameTypingTest, GermanKeyboard) {
  // ä ö ü Ä Ö Ü ß in Windows-1252, and the minus key.
  FormKeyPress("J\xFCrgen-\xC4\xD6\xDC\xE4\xF6\xDF");
  EXPECT_EQ(NameEntry, "J\xFCrgen-\xC4\xD6\xDC\xE4\xF6\xDF");
}

TEST_F(NameTypingTest, FifteenCharactersAndTheButtonSound) {
  FormKeyPress("abcdefghijklmno");
  EXPECT_TRUE(sounds.Played().empty());
  FormKeyPress("p");
  EXPECT_EQ(NameEntry, "abcdefghijklmno");
  EXPECT_EQ(sounds.Played(), std::vector<int>{ssButton});
}

TEST_F(NameTypingTest, EnterOnScreen98) {
  NameEntry = "  ";
  GameState = gsPlaying;
  MenuOpen = false;
  ToggleMenu(true);  // paused behind the menu
  NameEntryAllowed = true;
  NameEntryActive = true;
  NameEntry = "  ";
  FormKeyDown(VK_RETURN, false);
  EXPECT_EQ(PlayerName, "John Doe");
  EXPECT_FALSE(NameEntryActive);
  EXPECT_FALSE(MenuOpen);  // Button1 has no tag here: the menu closes
  EXPECT_EQ(GameState, gsPlaying);
}

TEST_F(NameTypingTest, EnterOnAnotherScreen) {
  MenuScreen = 2;
  PlayerName = "Old";
  NameEntry = "   ";
  FormKeyDown(VK_RETURN, false);
  EXPECT_EQ(PlayerName, "Old");
  EXPECT_TRUE(NameEntryActive);
  NameEntry = " Eve ";
  FormKeyDown(VK_RETURN, false);
  EXPECT_EQ(PlayerName, "Eve");
  EXPECT_FALSE(NameEntryActive);
  EXPECT_TRUE(MenuOpen);
}

TEST_F(NameTypingTest, NoTypingWhenNotActive) {
  NameEntryActive = false;
  FormKeyPress("x");
  EXPECT_EQ(NameEntry, "");
}

// ---------------------------------------------------------------- pause and menu

TEST_F(AppTest, PauseShiftsTheStamps) {
  GameState = gsPlaying;
  TimeBonus[0] = 20;  // timed
  GameClock = 10000;
  GameStartTime = 1;
  TimeLimitEnd = 2;
  LastMatchTime = 3;
  RemoveStartTime = 4;
  SpeedMatchTime = 5;
  ScoreStepTime = 6;
  SelectionState.LastActionTime = 7;
  SelectionState.HintTime = 8;
  AnimStart = 9;
  GameOverTime = 10;
  SelectionState.HoverChangeTime = 11;
  TogglePause();
  EXPECT_EQ(PauseStartTime, 10000u);
  GameClock = 25000;
  TogglePause();
  EXPECT_EQ(GameState, gsPlaying);
  EXPECT_EQ(GameStartTime, 15001u);
  EXPECT_EQ(TimeLimitEnd, 15002u);
  EXPECT_EQ(LastMatchTime, 15003u);
  EXPECT_EQ(RemoveStartTime, 15004u);
  EXPECT_EQ(SpeedMatchTime, 15005u);
  EXPECT_EQ(ScoreStepTime, 15006u);
  EXPECT_EQ(SelectionState.LastActionTime, 15007u);
  EXPECT_EQ(SelectionState.HintTime, 15008u);
  EXPECT_EQ(AnimStart, 9u);
  EXPECT_EQ(GameOverTime, 10u);
  EXPECT_EQ(SelectionState.HoverChangeTime, 11u);
  EXPECT_EQ(PauseStartTime, 10000u);
}

TEST_F(AppTest, UntimedResumeLeavesTheLimit) {
  GameState = gsPaused;
  TimeBonus[0] = 0;
  TimeLimitEnd = 77;
  PauseStartTime = 100;
  GameClock = 200;
  TogglePause();
  EXPECT_EQ(TimeLimitEnd, 77u);
  EXPECT_EQ(GameStartTime, 100u);
}

TEST_F(AppTest, MenuTable) {
  // Playing: open pauses now, close resumes with the stamps moved.
  GameState = gsPlaying;
  GameClock = 1000;
  ToggleMenu(false);
  EXPECT_EQ(GameState, gsPaused);
  EXPECT_EQ(MenuScreen, 1);
  EXPECT_FALSE(ResumeFromMenuPaused);
  EXPECT_EQ(PauseStartTime, 1000u);
  GameClock = 4000;
  ToggleMenu(false);
  EXPECT_EQ(GameState, gsPlaying);
  EXPECT_EQ(GameStartTime, 3000u);
  // Paused: the menu keeps the first pause's start; closing stays paused.
  GameClock = 5000;
  TogglePause();
  GameClock = 8000;
  ToggleMenu(false);
  EXPECT_TRUE(ResumeFromMenuPaused);
  EXPECT_EQ(PauseStartTime, 5000u);
  HookLog().clear();
  ToggleMenu(false);
  EXPECT_EQ(GameState, gsPaused);
  EXPECT_FALSE(ResumeFromMenuPaused);
  auto log = TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "DrawPausedBoard"), log.end());
  GameClock = 65000;
  TogglePause();
  EXPECT_EQ(GameStartTime, 3000u + 60000u);
  // In a transition: the menu ends it, closing returns to play.
  GameState = gsReshuffling;
  ToggleMenu(false);
  EXPECT_EQ(GameState, gsPaused);
  ToggleMenu(false);
  EXPECT_EQ(GameState, gsPlaying);
  // Game over: opening stops the sounds, closing changes nothing.
  GameState = gsGameOver;
  lib.Calls.clear();
  MusicOn = true;
  MusicStreamHandle = 5;
  ToggleMenu(false);
  EXPECT_EQ(GameState, gsGameOver);
  EXPECT_NE(std::find(lib.Calls.begin(), lib.Calls.end(), "StreamStop 5"), lib.Calls.end());
  lib.Calls.clear();
  ToggleMenu(false);
  EXPECT_EQ(GameState, gsGameOver);
  for (const auto& c : lib.Calls) EXPECT_EQ(c.rfind("StreamPlay", 0), std::string::npos);
}

// ---------------------------------------------------------------- penalties

TEST_F(AppTest, HintAndReshufflePenaltiesAtTheirBoundaries) {
  struct TCase {
    bool Hint;
    std::uint32_t Left;
    bool Accepted;
  };
  for (const TCase& c : std::vector<TCase>{{true, 10000, false}, {true, 10001, true}, {false, 10000, false},
                                           {false, 10001, true}}) {
    SCOPED_TRACE(std::string(c.Hint ? "hint " : "reshuffle ") + std::to_string(c.Left));
    FourTiles();
    GameState = gsPlaying;
    TimeBonus[0] = 20;
    HintPenalty = 100;
    ShufflePenalty = 100;
    HintAllowance = 4;
    ShuffleAllowance = 4;
    GameClock = 50000;
    TimeLimitEnd = GameClock + c.Left;
    sounds.Played();
    if (c.Hint)
      RequestHint();
    else
      StartReshuffle(true);
    const auto played = sounds.Played();
    if (c.Accepted) {
      EXPECT_EQ(TimeLimitEnd - GameClock, 1u);
      EXPECT_EQ(played, std::vector<int>{c.Hint ? ssHint : ssReshuffl});
    } else {
      EXPECT_EQ(TimeLimitEnd - GameClock, c.Left);
      EXPECT_EQ(played, std::vector<int>{ssError});
    }
    GameState = gsPlaying;
  }
}

TEST_F(AppTest, ScorePenalties) {
  struct TCase {
    bool Hint;
    std::int32_t Before, After;
  };
  for (const TCase& c : std::vector<TCase>{{true, 120, 20}, {true, 100, 0}, {true, 101, 1}, {false, 41, 1},
                                           {false, 40, 0}}) {
    FourTiles();
    GameState = gsPlaying;
    Score = c.Before;
    HintAllowance = 4;
    ShuffleAllowance = 4;
    if (c.Hint)
      RequestHint();
    else
      StartReshuffle(true);
    EXPECT_EQ(Score, c.After) << c.Before;
  }
  // A free reshuffle keeps the score.
  Score = 41;
  StartReshuffle(false);
  EXPECT_EQ(Score, 41);
}

TEST_F(AppTest, ReshuffleAllowance) {
  FourTiles();
  for (auto [allow, before, after] : std::vector<std::tuple<int, int, int>>{{3, 2, 1}, {3, 0, 0}, {4, 4, 4}}) {
    ShuffleAllowance = static_cast<std::uint8_t>(allow);
    ShufflesLeft = static_cast<std::uint8_t>(before);
    GameState = gsPlaying;
    StartReshuffle(false);
    EXPECT_EQ(ShufflesLeft, after);
    EXPECT_EQ(GameState, gsReshuffling);
  }
}

TEST_F(AppTest, HintWithNoMoveDoesNothing) {
  FourTiles({1, 2});
  GameState = gsPlaying;
  Score = 500;
  HintsLeft = 2;
  HintAllowance = 3;
  RequestHint();
  EXPECT_EQ(Score, 500);
  EXPECT_EQ(HintsLeft, 2);
  EXPECT_TRUE(sounds.Played().empty());
}

TEST_F(AppTest, ResumeRestartsTheClockSoundAtLowTime) {
  for (auto [bar, restarts] : std::vector<std::pair<int, bool>>{{15, true}, {16, false}}) {
    GameState = gsPaused;
    TimeBonus[0] = 20;
    RenderState.CachedTimeBar = static_cast<std::uint8_t>(bar);
    sounds.Played();
    TogglePause();
    const auto p = sounds.Played();
    EXPECT_EQ(std::find(p.begin(), p.end(), ssClock) != p.end(), restarts) << bar;
  }
}

// ---------------------------------------------------------------- the loop

TEST(GameLoop, SceneDifferencesInBlocks) {
  TBitmap32 a(800, 600), b(800, 600);
  a.Clear(0xFF000000);
  b.Clear(0xFF000000);
  EXPECT_TRUE(SceneDifferences(a, b).empty());
  a.SetPixel(0, 0, 0xFFFFFFFF);
  a.SetPixel(51, 0, 0xFFFFFFFF);  // neighbouring block: one run
  a.SetPixel(799, 599, 0xFFFFFFFF);
  const auto d = SceneDifferences(a, b);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0], (TRectI{0, 0, 100, 40}));
  EXPECT_EQ(d[1], (TRectI{750, 560, 800, 600}));
  TBitmap32 c(10, 10);
  EXPECT_EQ(SceneDifferences(a, c), (std::vector<TRectI>{{0, 0, 800, 600}}));
}

TEST(GameLoop, DeadlinesOnWholeMilliseconds) {
  // 60 frames a second: 16 or 17 ms each, 1000 ms per 60 frames exactly.
  std::uint64_t prev = FrameDeadline(5000, 0);
  for (std::uint64_t k = 1; k <= 600; ++k) {
    const std::uint64_t d = FrameDeadline(5000, k);
    EXPECT_TRUE(d - prev == 16 || d - prev == 17) << k;
    prev = d;
  }
  EXPECT_EQ(FrameDeadline(5000, 60), 6000u);
  EXPECT_EQ(FrameDeadline(5000, 600), 15000u);
}

// 60 s of the loop on the fake clock, each wait waking Overshoot us late and
// each frame taking Work us: frames, waits, presents and the game clock.
struct TLoopRun {
  int Frames = 0;
  std::uint64_t RealMs = 0;
  std::uint32_t GameMs = 0;
};
TLoopRun RunLoopFor60s(TFakeDisplay& display, std::uint64_t OvershootUs, std::uint64_t WorkUs) {
  ResetLoopState();
  SceneBitmap.SetSize(800, 600);
  MainState.IdleInstalled = true;
  GameState = 0;
  display.OvershootUs = OvershootUs;
  // The first frame, then the measurement.
  while (LoopState.FramesRun == 0) LoopStep();
  const std::uint64_t start = display.NowUs;
  const std::uint32_t clock0 = GameClock;
  TLoopRun r;
  display.OnWait = [&](TFakeDisplay& d, std::uint64_t) {
    if (d.NowUs - start >= 60'000'000) QuitGame();
  };
  while (!MainState.LoopEnded) {
    const auto before = LoopState.FramesRun;
    LoopStep();
    if (LoopState.FramesRun != before) {
      ++r.Frames;
      display.NowUs += WorkUs;
    }
  }
  r.RealMs = (display.NowUs - start) / 1000;
  r.GameMs = GameClock - clock0;
  return r;
}

TEST_F(AppTest, LoopPacesFramesAndKeepsTheClockOnRealTime) {
  SetHiTimerSource(&LoopTimerSource());
  HiTimer.Init();
  // Woken 0.6 ms late and 0.3 ms of work per frame: measured on the wall
  // clock, every frame would round up (17 or 18 ms) and run 2 % fast.
  const TLoopRun r = RunLoopFor60s(display, 600, 300);
  EXPECT_NEAR(r.Frames, 3600, 2);
  EXPECT_NEAR(static_cast<double>(r.GameMs), static_cast<double>(r.RealMs), r.RealMs * 0.005);
  EXPECT_NEAR(static_cast<double>(r.GameMs), 60000.0, 20.0);
  // No busy turns: one wait per frame (and the one that ends the loop).
  EXPECT_LE(display.Waits, static_cast<std::uint64_t>(r.Frames) + 3);
  // Nothing changed after the first present.
  EXPECT_EQ(display.Presents, 1);
}

TEST_F(AppTest, LateLoopStartsItsDeadlinesAfresh) {
  SetHiTimerSource(&LoopTimerSource());
  HiTimer.Init();
  ResetLoopState();
  MainState.IdleInstalled = true;
  GameState = 0;
  LoopStep();  // frame 0
  display.NowUs += 500'000;  // half a second lost (a slow frame)
  const std::uint32_t before = GameClock;
  LoopStep();
  EXPECT_EQ(LoopState.FramesRun, 2u);
  EXPECT_EQ(GameClock - before, 500u);  // counted in full, no frames back to back
  LoopStep();
  EXPECT_EQ(LoopState.FramesRun, 2u);  // waits for the next deadline
}

TEST_F(AppTest, PausedBehindTheMenuPresentsOnlyWhatIsDrawn) {
  ResetLoopState();
  SceneBitmap.SetSize(800, 600);
  RenderState.BoardDrawn = true;
  MainState.IdleInstalled = true;
  GameState = gsPaused;
  MenuOpen = true;
  RunFrame();
  RunFrame();
  EXPECT_EQ(display.Presents, 1);
  RunFrame();
  EXPECT_EQ(display.Presents, 1);  // quiet frames draw nothing
  SceneBitmap.SetPixel(10, 10, 0xFF00FF00);  // anything drawn is presented
  RunFrame();
  EXPECT_EQ(display.Presents, 2);
  EXPECT_EQ(display.PresentedRects.back(), (std::vector<TRectI>{{0, 0, 50, 40}}));
  display.PushMouse(TInputEvent::MouseMove, 5, 5);
  DrainEvents();
  RunFrame();
  EXPECT_EQ(display.Presents, 2);  // an event that draws nothing presents nothing
}

TEST_F(AppTest, LoopPresentsOnlyChangedBlocks) {
  ResetLoopState();
  SceneBitmap.SetSize(800, 600);
  MainState.IdleInstalled = true;
  GameState = 0;  // frames in a state that may draw
  RunFrame();
  EXPECT_EQ(display.Presents, 1);
  EXPECT_TRUE(display.PresentedRects.back().empty());  // the whole scene first
  SceneBitmap.SetPixel(420, 130, 0xFFFF0000);
  RunFrame();
  ASSERT_EQ(display.Presents, 2);
  EXPECT_EQ(display.PresentedRects.back(), (std::vector<TRectI>{{400, 120, 450, 160}}));
  RunFrame();
  EXPECT_EQ(display.Presents, 2);
  TInputEvent e;
  e.Kind = TInputEvent::Exposed;
  DispatchEvent(e);
  RunFrame();
  EXPECT_EQ(display.Presents, 3);
}

TEST_F(AppTest, FrameErrorsAreReportedAndTheLoopGoesOn) {
  ResetLoopState();
  SceneBitmap.SetSize(800, 600);
  MainState.IdleInstalled = true;
  GameState = gsStarting;
  MainHooks.StartFadeTick = [] { throw ERangeError("index out of range"); };
  RunFrame();
  RunFrame();  // the same error again: not shown twice
  EXPECT_EQ(display.ErrorBoxes.size(), 1u);
  EXPECT_EQ(ReportedProblems().size(), 1u);
  EXPECT_EQ(LoopState.FramesRun, 2u);
  // A handler's error is reported the same way.
  MainHooks.ShowMenuPanel = [](bool) { throw std::runtime_error("panel"); };
  display.PushKey(VK_ESCAPE);
  DrainEvents();
  EXPECT_EQ(display.ErrorBoxes.size(), 2u);
}

TEST_F(AppTest, MenuPanelTakesMouseEventsFirst) {
  MenuOpen = true;
  MainHooks.PanelHandleEvent = [](const TInputEvent& e) { return e.X < 100; };
  display.PushMouse(TInputEvent::MouseMove, 50, 50);
  DrainEvents();
  EXPECT_EQ(MousePos, (TScenePoint{-1, -1}));
  display.PushMouse(TInputEvent::MouseMove, 150, 50);
  DrainEvents();
  EXPECT_EQ(MousePos, (TScenePoint{150, 50}));
  // Keys never go to the panel.
  MenuScreen = 1;
  GameState = gsPaused;
  display.PushKey(VK_ESCAPE);
  DrainEvents();
  EXPECT_FALSE(MenuOpen);
}

}  // namespace
}  // namespace qt
