// Play: hover, matching with its scores and bonuses, take-back, the shown
// score, hints and the aids.
#include "tests/test_rules_support.h"

using namespace q;
using qt::RulesTest;

namespace {

void Mode(int m) {
  InitGameDefaults();
  GameMode = static_cast<std::uint8_t>(m);
  ApplyGameMode();
}

// A click on b with a selected: what the input handler hands over.
void Match(int a, int b, std::uint32_t now) {
  GameClock = now;
  SelectionState.SelectedTile = static_cast<std::uint16_t>(a);
  SelectionState.SecondTile = static_cast<std::uint16_t>(b);
  SelectionState.HoverTile = static_cast<std::uint32_t>(b);
  TrySelectionMatch();
}

}  // namespace

TEST_F(RulesTest, ScoringSequenceInATimedGame) {
  Mode(3);  // timed, level 0: bonuses 5.0, 7.5 and 10.0 s
  qt::SetLayout(qt::SeparateTiles(10));
  qt::SetFaces({1, 1, 2, 2, 3, 3, 4, 4, 5, 5});
  InitScore();
  RecomputeBoard(true);
  TimeLimitEnd = 50000;
  struct Step {
    int a, b;
    std::uint32_t now;
    int score;
    std::uint32_t limit;
    std::vector<int> played;
    int speedTile;
  };
  // Undo scores 0, 20, 70, 170, 270 decide: 20 > 0 + 21 no (speed);
  // 70 > 41 (super); 170 > 91 (super); then 3001 ms later a normal match.
  const Step steps[] = {
      {1, 2, 1000, 20, 55000, {ssMove}, 0},                // the first pair is always normal
      {3, 4, 2000, 70, 62500, {ssSpeed, ssMove}, 4},       // within 3 s after a normal one
      {5, 6, 3000, 170, 72500, {ssSSpeed, ssMove}, 6},     // after a speed match
      {7, 8, 6000, 270, 82500, {ssSSpeed, ssMove}, 8},     // exactly 3000 ms still counts
      {9, 10, 9001, 290, 87500, {ssMove}, 0},              // 3001 ms: normal again
  };
  for (const Step& s : steps) {
    Match(s.a, s.b, s.now);
    SCOPED_TRACE(s.now);
    EXPECT_EQ(Score, s.score);
    EXPECT_EQ(TimeLimitEnd, s.limit);
    EXPECT_EQ(sounds.Played(), s.played);
    EXPECT_EQ(SpeedMatchTile, s.speedTile);
    EXPECT_LT(Tiles[s.a].Face, 0);
    EXPECT_LT(Tiles[s.b].Face, 0);
    EXPECT_EQ(LastMatchTime, s.now);
    EXPECT_EQ(SelectionState.SelectedTile, 0);
  }
  EXPECT_EQ(UndoCount, 5);
  EXPECT_EQ(UndoScore[5], 270);
  EXPECT_EQ(TilesLeft, 0);

  // Take-backs cost 10 s: with 10001 ms left one goes through and leaves
  // 1 ms; with exactly 10000 ms left it is refused after its sound.
  GameClock = 77499;  // 87500 - 77499 = 10001
  TakeBack();
  EXPECT_EQ(TimeLimitEnd, 77500u);
  EXPECT_EQ(Score, 270);
  EXPECT_EQ(UndoCount, 4);
  EXPECT_GT(Tiles[9].Face, 0);
  EXPECT_GT(Tiles[10].Face, 0);
  EXPECT_EQ(TilesLeft, 2);
  EXPECT_EQ(sounds.Played(), std::vector<int>{ssTBack});
  GameClock = 67500;  // exactly 10000 left
  TakeBack();
  EXPECT_EQ(UndoCount, 4) << "refused";
  EXPECT_EQ(TimeLimitEnd, 77500u);
  EXPECT_EQ(sounds.Played(), std::vector<int>{ssTBack});
  // An empty history: no sound at all.
  UndoCount = 0;
  TakeBack();
  EXPECT_TRUE(sounds.Played().empty());
}

TEST_F(RulesTest, BonusAndScoreCaps) {
  Mode(3);
  qt::SetLayout(qt::SeparateTiles(6));
  qt::SetFaces({1, 1, 2, 2, 3, 3});
  RecomputeBoard(true);
  // 118 s left, a normal match's 5 s would give 123 s: cut to the full 120 s.
  TimeLimitEnd = 1000 + 118000;
  Score = 99990;
  Match(1, 2, 1000);
  EXPECT_EQ(TimeLimitEnd, 121000u);
  EXPECT_EQ(Score, 99999);
  // At the cap the stored scores stop growing: quick pairs stay speed matches.
  Match(3, 4, 2000);
  EXPECT_EQ(Score, 99999);
  EXPECT_EQ(sounds.Played(), (std::vector<int>{ssMove, ssSpeed, ssMove}));
  Match(5, 6, 3000);
  EXPECT_EQ(sounds.Played(), (std::vector<int>{ssSpeed, ssMove}));
}

TEST_F(RulesTest, UntimedSpeedFollowsTheStoredScores) {
  Mode(0);
  qt::SetLayout(qt::SeparateTiles(6));
  qt::SetFaces({1, 1, 2, 2, 3, 3});
  RecomputeBoard(true);
  Score = 1000;
  Match(1, 2, 1000);
  Score -= 2;  // the clock took two points
  Match(3, 4, 3000);  // difference 18: speed
  EXPECT_EQ(Score, 1068);
  Score -= 3;  // difference 47
  Match(5, 6, 5000);
  EXPECT_EQ(Score, 1165);
  EXPECT_EQ(sounds.Played(), (std::vector<int>{ssMove, ssSpeed, ssMove, ssSSpeed, ssMove}));
}

TEST_F(RulesTest, DeselectReselectAndRefusedPairs) {
  Mode(0);
  qt::SetLayout({{0, 0, 0}, {2, 0, 0}, {8, 0, 0}, {12, 0, 0}});
  qt::SetFaces({1, 1, 2, 2});
  RecomputeBoard(true);
  // The same free tile twice: deselected, nothing else.
  Match(1, 1, 500);
  EXPECT_EQ(SelectionState.SelectedTile, 0);
  EXPECT_EQ(RenderState.RedrawSelected, 1);
  EXPECT_EQ(UndoCount, 0);
  EXPECT_TRUE(sounds.Played().empty());
  // Another group: the clicked tile becomes the selection, with Clack.
  Match(1, 3, 600);
  EXPECT_EQ(SelectionState.SelectedTile, 3);
  EXPECT_EQ(UndoCount, 0);
  EXPECT_EQ(sounds.Played(), std::vector<int>{ssClack});
  // A matching tile that is not free is no pair.
  Tiles[2].Free = false;
  Match(1, 2, 700);
  EXPECT_EQ(UndoCount, 0);
  // Under the sum of ten only a 5 pairs with itself; any other tile stays selected.
  Mode(9);
  qt::SetFaces({5, 3, 7, 2});
  RecomputeBoard(true);
  Match(2, 2, 800);
  EXPECT_EQ(SelectionState.SelectedTile, 2);
  Match(1, 1, 900);
  EXPECT_EQ(SelectionState.SelectedTile, 0);
  Match(2, 3, 1000);
  EXPECT_EQ(UndoCount, 1) << "3 and 7 make ten";
}

TEST_F(RulesTest, SlideDirections) {
  Mode(0);
  struct Case {
    const char* what;
    std::vector<TLayoutPos> tiles;  // A, B, then blockers
    int dirA, dirB;
  };
  const Case cases[] = {
      {"both open, A right of B", {{8, 0, 0}, {2, 0, 0}}, 1, -1},
      {"both open, A left of B", {{2, 0, 0}, {8, 0, 0}}, -1, 1},
      {"both open, equal X", {{2, 0, 0}, {2, 4, 0}}, 1, -1},
      {"B open on its left only", {{2, 0, 0}, {8, 0, 0}, {10, 0, 0}}, 1, -1},
      {"A open on its left only", {{8, 0, 0}, {2, 0, 0}, {10, 0, 0}}, -1, 1},
      {"each open on one side", {{8, 0, 0}, {20, 0, 0}, {10, 0, 0}, {18, 0, 0}}, -1, 1},
  };
  for (const Case& c : cases) {
    qt::SetLayout(c.tiles);
    qt::SetFaces({1, 1, 2, 3});
    RecomputeBoard(true);
    UndoCount = 0;
    Match(1, 2, 100);
    EXPECT_EQ(SelectionState.RemoveDirA, c.dirA) << c.what;
    EXPECT_EQ(SelectionState.RemoveDirB, c.dirB) << c.what;
    EXPECT_EQ(RenderState.RemovedPair[1], 1) << c.what;
    EXPECT_EQ(RenderState.RemovedPair[2], 2) << c.what;
  }
  EffectsOff = true;
  qt::SetLayout({{0, 0, 0}, {8, 0, 0}});
  qt::SetFaces({1, 1});
  RecomputeBoard(true);
  Match(1, 2, 1000);
  EXPECT_EQ(RemoveStartTime, 745u) << "the fade counts as over";
}

TEST_F(RulesTest, TakeBackPutsThePairBackAndClearsSelectionAndHint) {
  Mode(0);
  qt::SetLayout(qt::SeparateTiles(4));
  qt::SetFaces({1, 1, 2, 2});
  RecomputeBoard(true);
  Score = 1000;
  Match(1, 2, 1000);
  TSelectionState& s = SelectionState;
  s.SelectedTile = 3;
  s.HintTile = 4;
  s.HintPartner = 3;
  GameClock = 2000;
  TakeBack();
  EXPECT_EQ(Score, 1000);
  EXPECT_EQ(ShownScore, 1020) << "the display counts down from the old score";
  EXPECT_EQ(s.SelectedTile, 0);
  EXPECT_EQ(s.SecondTile, 0);
  EXPECT_EQ(s.HintTile, 0);
  EXPECT_EQ(s.HintPartner, 0);
  EXPECT_EQ(RenderState.RedrawSelected, 3);
  EXPECT_EQ(RenderState.RedrawHintPair[1], 4);
  EXPECT_EQ(RenderState.RedrawHintPair[2], 3);
  EXPECT_EQ(RenderState.RedrawTakeBackPair[1], 1);
  EXPECT_EQ(RenderState.RedrawTakeBackPair[2], 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(Tiles[i].Face, 1);
    EXPECT_EQ(GridCell(Tiles[i].X, Tiles[i].Y, 0).TileRef, i);
    EXPECT_EQ(GridCell(Tiles[i].X + 1, Tiles[i].Y + 1, 0).Quarter, 4);
  }
  EXPECT_EQ(MovesAvailable, 2);
  // An entry naming present tiles cannot remove them.
  UndoCount = 1;
  UndoTileA[1] = 3;
  UndoTileB[1] = 4;
  TakeBack();
  EXPECT_GT(Tiles[3].Face, 0);
  EXPECT_GT(Tiles[4].Face, 0);
  EXPECT_EQ(TilesLeft, 4);
}

TEST_F(RulesTest, ShownScoreSteps) {
  Score = 1100;
  ShownScore = 1000;
  ScoreStepTime = 0;
  GameClock = 9;
  StepShownScore();
  EXPECT_EQ(ShownScore, 1000) << "under 10 ms nothing moves";
  GameClock = 16;
  StepShownScore();
  EXPECT_EQ(ShownScore, 1001) << "one point per whole 10 ms; the rest is dropped";
  EXPECT_EQ(ScoreStepTime, 16u);
  GameClock = 16 + 1000;
  StepShownScore();
  EXPECT_EQ(ShownScore, 1100) << "a second brings up 100 points, not beyond";
  Score = 0;
  ShownScore = 50;
  GameClock += 1000;
  StepShownScore();
  EXPECT_EQ(ShownScore, 0) << "down, and never below 0";
  Score = 500;
  ShownScore = 600;
  GameClock += 5000;
  StepShownScore();
  EXPECT_EQ(ShownScore, 500) << "not below the score";
  EffectsReduced = true;
  Score = 777;
  StepShownScore();
  EXPECT_EQ(ShownScore, 777);
}

TEST_F(RulesTest, HoverPicksTheTopmostAndLeftmostTile) {
  Geometry.StepX = 20;
  Geometry.StepY = 30;
  Geometry.OriginX = 100;
  Geometry.OriginY = 50;
  Geometry.LayerDX = -4;
  Geometry.LayerDY = -4;
  Geometry.HitOffsetX = 2;
  Geometry.HitOffsetY = 1;
  Geometry.HitWidth = 50;
  Geometry.HitHeight = 60;
  // Left = X * 20 + 100 - 4 z + 2, Top = Y * 30 + 50 - 4 z + 1; 50 x 60.
  // Tile 1 at (0,0,0): x 102..151, y 51..110. Tile 2 at (2,0,0): x 142..191.
  // Tile 4 at (0,2,1) on layer 1: x 98..147, y 107..166.
  qt::SetLayout({{0, 0, 0}, {2, 0, 0}, {6, 2, 0}, {0, 2, 1}});
  qt::SetFaces({1, 2, 3, 4});
  struct Probe {
    int x, y;
    std::uint32_t tile;
  };
  const Probe probes[] = {
      {145, 60, 1},   // in 1 and 2: the smaller X wins
      {152, 60, 2},   // 152 is 1's right edge: outside
      {102, 51, 1},   // left and top edges are inside
      {101, 60, 0},
      {120, 108, 4},  // in 1 and the upper tile 4: the upper one
      {120, 111, 4},
      {191, 60, 2},
      {192, 60, 0},   // tile 2's right edge
  };
  for (const Probe& p : probes) {
    MousePos = {p.x, p.y};
    UpdateHoverTile();
    EXPECT_EQ(SelectionState.HoverTile, p.tile) << p.x << "," << p.y;
  }
  // A change stamps the time and hands the old tiles to the fade.
  SelectionState = TSelectionState{};
  MousePos = {120, 60};
  GameClock = 100;
  UpdateHoverTile();
  EXPECT_EQ(SelectionState.HoverChangeTime, 100u);
  EXPECT_EQ(RenderState.RedrawHover, 1);
  MousePos = {170, 60};
  GameClock = 200;
  UpdateHoverTile();
  EXPECT_EQ(SelectionState.HoverTile, 2u);
  EXPECT_EQ(SelectionState.PrevHoverTile, 1u);
  EXPECT_EQ(RenderState.RedrawPrevHover, 1);
  EXPECT_EQ(RenderState.RedrawOldHover, 0);
  GameClock = 300;
  UpdateHoverTile();
  EXPECT_EQ(SelectionState.HoverChangeTime, 200u) << "no change, no stamp";
  // Removed tiles are not hovered.
  Tiles[2].Face = -2;
  for (int dy = 0; dy <= 1; ++dy)
    for (int dx = 0; dx <= 1; ++dx) {
      GridCell(2 + dx, dy, 0).Quarter = static_cast<std::int8_t>(-GridCell(2 + dx, dy, 0).Quarter);
      GridCell(2 + dx, dy, 0).TileRef = -2;
    }
  UpdateHoverTile();
  EXPECT_EQ(SelectionState.HoverTile, 0u);
  EXPECT_EQ(RenderState.RedrawOldHover, 1);
}

// ------------------------------------------------------------------ hints

TEST_F(RulesTest, FixedScanChoosesByComparingCountsWithGroupNumbers) {
  Mode(0);
  TileCount = 40;
  struct Case {
    std::vector<std::pair<int, int>> counts;  // group, free count
    int group;
  };
  const Case cases[] = {
      {{{2, 2}, {5, 2}}, 2},          // 2 is not greater than 2
      {{{2, 2}, {5, 3}}, 5},
      {{{2, 2}, {3, 3}, {9, 4}}, 9},  // c goes 2, 3, 9
      {{{5, 4}, {6, 4}, {7, 4}}, 5},  // 4 is not greater than 5
      {{{1, 2}}, 1},
  };
  for (const Case& c : cases) {
    for (int n = 0; n <= 4; ++n) FreeTable[n].Fill(0);
    for (auto [g, n] : c.counts) {
      FreeCount(g) = static_cast<std::uint16_t>(n);
      FreeTile(1, g) = static_cast<std::uint16_t>(g);
      FreeTile(2, g) = static_cast<std::uint16_t>(g + 1);
    }
    SelectionState = TSelectionState{};
    FindHint(true, false);
    EXPECT_EQ(SelectionState.HintTile, c.group);
  }
  // The random pick: seed 12345 draws 13 of 34, r = 14; with pairs in the
  // groups 2, 5 and 9 the walk wraps to the (14 - 1) mod 3 + 1 = 2nd: group 5.
  for (int n = 0; n <= 4; ++n) FreeTable[n].Fill(0);
  for (int g : {2, 5, 9}) {
    FreeCount(g) = 2;
    FreeTile(1, g) = static_cast<std::uint16_t>(g);
  }
  SelectionState = TSelectionState{};
  RandSeed = 12345;
  FindHint(true, true);
  EXPECT_EQ(SelectionState.HintTile, 5);
  EXPECT_EQ(RandSeed, 1655067934u) << "one draw";
}

TEST_F(RulesTest, SumOfTenHints) {
  Mode(9);
  qt::SetLayout(qt::SeparateTiles(8));
  // Pairs only between 3 and 7: the first free 3, then the first free 7.
  qt::SetFaces({3, 12, 7, 16, 1, 2, 1, 2});
  RecomputeBoard(true);
  FindHint(true, false);
  EXPECT_EQ(SelectionState.HintTile, 1);
  FindHint(false, false);
  EXPECT_EQ(SelectionState.HintPartner, 3);
  // One pair of 1 and 9, three of 4 and 6: c goes 1, 4.
  qt::SetFaces({1, 9, 4, 13, 22, 6, 15, 24});
  RecomputeBoard(true);
  SelectionState = TSelectionState{};
  FindHint(true, false);
  EXPECT_EQ(SelectionState.HintTile, 3);
  FindHint(false, false);
  EXPECT_EQ(SelectionState.HintPartner, 6);
  // A selected 4 with exactly one free 6 has its partner shown.
  qt::SetLayout(qt::SeparateTiles(3));
  qt::SetFaces({4, 6, 1});
  RecomputeBoard(true);
  SelectionState = TSelectionState{};
  SelectionState.SelectedTile = 1;
  FindHint(true, false);
  EXPECT_EQ(SelectionState.HintTile, 2);
  // A selected 5 among three free 5s: the others in turn, never itself.
  qt::SetFaces({5, 14, 23});
  RecomputeBoard(true);
  SelectionState = TSelectionState{};
  SelectionState.SelectedTile = 1;
  std::vector<int> shown;
  for (int k = 0; k < 4; ++k) {
    FindHint(true, false);
    shown.push_back(SelectionState.HintTile);
  }
  EXPECT_EQ(shown, (std::vector<int>{2, 3, 2, 3}));
}

TEST_F(RulesTest, CyclingThroughThePartnersOfASelection) {
  Mode(0);
  qt::SetLayout(qt::SeparateTiles(5));
  qt::SetFaces({7, 7, 7, 7, 9});
  RecomputeBoard(true);
  TSelectionState& s = SelectionState;
  s.SelectedTile = 2;
  s.HintPartner = 4;
  std::vector<int> shown;
  for (int k = 0; k < 4; ++k) {
    FindHint(true, false);
    shown.push_back(s.HintTile);
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 3, 4, 1}));
  EXPECT_EQ(s.HintPartner, 0);
  EXPECT_EQ(RenderState.RedrawHintPair[2], 0);
  // Without a free partner: warned, hint left alone, idle time restarted.
  s.SelectedTile = 5;
  GameClock = 4321;
  FindHint(true, false);
  EXPECT_TRUE(s.PartnerWarned);
  EXPECT_EQ(s.HintTile, 1);
  EXPECT_EQ(s.LastActionTime, 4321u);
}

TEST_F(RulesTest, IdleHintAfter35And50Seconds) {
  Mode(0);
  qt::SetLayout(qt::SeparateTiles(4));
  qt::SetFaces({1, 2, 2, 3});
  RecomputeBoard(true);
  TSelectionState& s = SelectionState;
  s.LastActionTime = 1000;
  GameClock = 36000;  // exactly 35000 idle
  IdleHintTick();
  EXPECT_EQ(s.HintTile, 0);
  GameClock = 36001;
  IdleHintTick();
  EXPECT_EQ(s.HintTile, 2);
  EXPECT_EQ(s.HintTime, 36001u);
  EXPECT_EQ(sounds.Played(), std::vector<int>{ssHint});
  GameClock = 51000;
  IdleHintTick();
  EXPECT_EQ(s.HintPartner, 0);
  GameClock = 51001;
  IdleHintTick();
  EXPECT_EQ(s.HintPartner, 3);
  EXPECT_EQ(sounds.Played(), std::vector<int>{ssHint});
  GameClock = 90000;
  IdleHintTick();
  EXPECT_TRUE(sounds.Played().empty()) << "both shown: nothing more";
  // A selection without a partner: the warning, Error, and the idle time restarts.
  s = TSelectionState{};
  s.SelectedTile = 1;
  s.LastActionTime = 0;
  GameClock = 40000;
  IdleHintTick();
  EXPECT_TRUE(s.PartnerWarned);
  EXPECT_EQ(s.LastActionTime, 40000u);
  EXPECT_EQ(sounds.Played(), std::vector<int>{ssError});
  GameClock = 75001;
  IdleHintTick();
  EXPECT_EQ(s.HintTile, 2) << "warned: shown as if nothing were selected";
  EXPECT_EQ(sounds.Played(), std::vector<int>{ssHint});
}

TEST_F(RulesTest, PartnerWarningSoundsOnce) {
  Mode(1);
  qt::SetLayout(qt::SeparateTiles(4));
  qt::SetFaces({1, 2, 2, 3});
  RecomputeBoard(true);
  TSelectionState& s = SelectionState;
  s.SelectedTile = 2;  // has a partner
  GameClock = 40000;
  CheckSelectionPartner();
  EXPECT_FALSE(s.PartnerWarned);
  s.SelectedTile = 1;
  s.LastActionTime = 10000;
  GameClock = 40000;
  CheckSelectionPartner();
  EXPECT_FALSE(s.PartnerWarned) << "30000 ms is not past";
  GameClock = 40001;
  CheckSelectionPartner();
  EXPECT_TRUE(s.PartnerWarned);
  GameClock = 40017;
  CheckSelectionPartner();
  EXPECT_EQ(sounds.Played(), std::vector<int>{ssError});
}

TEST_F(RulesTest, AMatchAfterTakeBacksComparesWithTheEntryBeforeThem) {
  Mode(0);
  qt::SetLayout(qt::SeparateTiles(8));
  qt::SetFaces({1, 1, 2, 2, 3, 3, 4, 4});
  RecomputeBoard(true);
  Score = 1000;
  Match(1, 2, 1000);  // normal: 1020
  Match(3, 4, 2000);  // speed: 1070
  Match(5, 6, 3000);  // super speed: 1170
  GameClock = 3500;
  TakeBack();
  TakeBack();
  EXPECT_EQ(Score, 1020);
  EXPECT_EQ(UndoCount, 1);
  sounds.Played();
  // Entry 2 is now 1020 against entry 1's 1000: a speed match, whatever came before.
  Match(3, 4, 4000);
  EXPECT_EQ(Score, 1070);
  EXPECT_EQ(sounds.Played(), (std::vector<int>{ssSpeed, ssMove}));
}
