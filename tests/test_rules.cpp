// The rules of the game model: modes, the face sets, the tile flags, dealing
// and reshuffling.
#include <map>
#include <set>

#include "tests/test_rules_support.h"

using namespace q;
using qt::RulesTest;

namespace {

struct ModeRow {
  int mode, level, shuffles, hints;
  bool autoHints, warning, hidden, sum;
  int bonus[3];
  int startScore;
};

// The eighteen modes: level = mode mod 3; 3..5 and 12..14 timed, 6..8 and
// 15..17 hidden faces, 9..17 sum of ten. Start: 10000 hidden, 0 timed, else 1000.
const ModeRow kModes[] = {
    {0, 0, 4, 4, true, false, false, false, {0, 0, 0}, 1000},
    {1, 1, 4, 3, false, true, false, false, {0, 0, 0}, 1000},
    {2, 2, 3, 3, false, false, false, false, {0, 0, 0}, 1000},
    {3, 0, 4, 4, true, false, false, false, {50, 75, 100}, 0},
    {4, 1, 4, 3, false, true, false, false, {30, 45, 60}, 0},
    {5, 2, 3, 3, false, false, false, false, {20, 30, 40}, 0},
    {6, 0, 4, 4, true, false, true, false, {0, 0, 0}, 10000},
    {7, 1, 4, 3, false, true, true, false, {0, 0, 0}, 10000},
    {8, 2, 3, 3, false, false, true, false, {0, 0, 0}, 10000},
    {9, 0, 4, 4, true, false, false, true, {0, 0, 0}, 1000},
    {10, 1, 4, 3, false, true, false, true, {0, 0, 0}, 1000},
    {11, 2, 3, 3, false, false, false, true, {0, 0, 0}, 1000},
    {12, 0, 4, 4, true, false, false, true, {50, 75, 100}, 0},
    {13, 1, 4, 3, false, true, false, true, {30, 45, 60}, 0},
    {14, 2, 3, 3, false, false, false, true, {20, 30, 40}, 0},
    {15, 0, 4, 4, true, false, true, true, {0, 0, 0}, 10000},
    {16, 1, 4, 3, false, true, true, true, {0, 0, 0}, 10000},
    {17, 2, 3, 3, false, false, true, true, {0, 0, 0}, 10000},
};

std::map<int, int> FaceCounts() {
  std::map<int, int> m;
  for (int i = 1; i <= TileCount; ++i) ++m[std::abs(Tiles[i].Face)];
  return m;
}

}  // namespace

TEST_F(RulesTest, EveryModeDerivesItsParameters) {
  InitGameDefaults();
  for (const ModeRow& r : kModes) {
    GameMode = static_cast<std::uint8_t>(r.mode);
    ShowFreeTiles = true;  // untouched by the mode
    ApplyGameMode();
    SCOPED_TRACE(r.mode);
    EXPECT_EQ(Level, r.level);
    EXPECT_EQ(ShuffleAllowance, r.shuffles);
    EXPECT_EQ(HintAllowance, r.hints);
    EXPECT_EQ(AutoHints, r.autoHints);
    EXPECT_EQ(PartnerWarning, r.warning);
    EXPECT_EQ(HiddenFaces, r.hidden);
    EXPECT_EQ(SumOfTen, r.sum);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(TimeBonus[k], r.bonus[k]);
    EXPECT_EQ(GameIsTimed(), r.bonus[0] != 0);
    EXPECT_TRUE(ShowFreeTiles);
    EXPECT_EQ(TimeLimitSecs, 120);
    EXPECT_EQ(UndoPenalty, 100);
    InitScore();
    EXPECT_EQ(Score, r.startScore);
    EXPECT_EQ(ShownScore, r.startScore);
  }
  for (auto [free, partners, cat] : {std::tuple{false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 2}}) {
    ShowFreeTiles = free;
    ShowPartners = partners;
    UpdateScoreCategory();
    EXPECT_EQ(ScoreCategory, cat);
  }
}

TEST_F(RulesTest, DefaultsAtStartUp) {
  InitGameDefaults();
  EXPECT_EQ(TileSetName, "MahJongg");
  EXPECT_EQ(LayoutName, "Traditional");
  EXPECT_EQ(BoardName, "Purple");
  EXPECT_EQ(MusicName, "Autumn");
  EXPECT_TRUE(HoverHighlight);
  EXPECT_EQ(GameMode, 0);
  EXPECT_TRUE(AutoHints);
  EXPECT_EQ(HintPenalty, 100);
  EXPECT_EQ(ShufflePenalty, 100);
}

TEST_F(RulesTest, MatchGroupsUnderBothRules) {
  struct Row {
    int face, normal, sum;
  };
  const Row rows[] = {{1, 1, 1},    {9, 9, 9},    {10, 10, 1}, {14, 14, 5}, {18, 18, 9}, {19, 19, 1},
                      {27, 27, 9},  {28, 28, 0},  {31, 31, 0}, {32, 32, 0}, {34, 32, 0}, {35, 33, 0},
                      {38, 33, 0},  {39, 34, 0},  {42, 34, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(GroupOfFace(r.face, false), r.normal) << r.face;
    if (r.sum) {
      EXPECT_EQ(GroupOfFace(r.face, true), r.sum) << r.face;
    }
  }
}

// Deals on n separate tiles and returns the face multiset.
std::map<int, int> DealOn(int mode, int n) {
  qt::SetLayout(qt::SeparateTiles(std::min(n, 72)));
  if (n > 72) {
    // More tiles than fit apart: stack layers of the same 72 places.
    std::vector<TLayoutPos> v;
    for (int i = 0; i < n; ++i) {
      auto p = qt::SeparateTiles(72)[static_cast<std::size_t>(i % 72)];
      p.Layer = static_cast<std::uint8_t>(i / 72);
      v.push_back(p);
    }
    qt::SetLayout(v);
  }
  GameMode = static_cast<std::uint8_t>(mode);
  ApplyGameMode();
  DealTiles();
  return FaceCounts();
}

TEST_F(RulesTest, FaceSetsOfEveryRuleVariantAndLevel) {
  InitGameDefaults();
  std::map<int, int> classic;  // 1..34 four times, 35..42 once
  for (int f = 1; f <= 34; ++f) classic[f] = 4;
  for (int f = 35; f <= 42; ++f) classic[f] = 1;
  for (int mode : {0, 1, 2, 3, 4, 5}) EXPECT_EQ(DealOn(mode, 144), classic) << mode;
  EXPECT_EQ(DealOn(0, 10), (std::map<int, int>{{32, 2}, {35, 1}, {36, 1}, {37, 1}, {38, 1}, {39, 1}, {40, 1}, {41, 1}, {42, 1}}));
  // Hidden faces: pairs of 1..N again and again; N = 9, 18, 27 by level.
  std::map<int, int> h0, h1, h2;
  for (int f = 1; f <= 9; ++f) h0[f] = 16;
  for (int f = 1; f <= 18; ++f) h1[f] = 8;
  for (int f = 1; f <= 27; ++f) h2[f] = f <= 18 ? 6 : 4;  // 72 pairs = 2 rounds of 27 and 18 more
  EXPECT_EQ(DealOn(6, 144), h0);
  EXPECT_EQ(DealOn(7, 144), h1);
  EXPECT_EQ(DealOn(8, 144), h2);
  // Sum of ten, any variant or level: 30 tiles are each of the fifteen pairs once.
  std::map<int, int> fifteen;
  for (int f : {1, 9, 2, 8, 3, 7, 4, 6, 10, 18, 11, 17, 12, 16, 13, 15, 19, 27, 20, 26, 21, 25, 22, 24}) fifteen[f] = 1;
  fifteen[5] = fifteen[14] = fifteen[23] = 2;
  for (int mode = 9; mode <= 17; ++mode) EXPECT_EQ(DealOn(mode, 30), fifteen) << mode;
  // Every pair of positions 2k-1, 2k matches, in every mode, up to 452.
  for (int mode = 0; mode < 18; ++mode) {
    GameMode = static_cast<std::uint8_t>(mode);
    ApplyGameMode();
    const auto s = BuildDealSequence();
    for (int k = 1; k <= 226; ++k) {
      const int a = GroupOfFace(s[2 * k - 1], SumOfTen), b = GroupOfFace(s[2 * k], SumOfTen);
      ASSERT_TRUE(SumOfTen ? a + b == 10 : a == b) << "mode " << mode << " pair " << k;
    }
  }
}

// ------------------------------------------------------------------ flags

namespace {

// A 3 x 3 block on layer 0 (tiles 1..9, row by row), tile 10 on layer 1 over
// the joint of tiles 1, 2, 4 and 5, and tile 11 exactly on top of tile 3.
//
//   layer 0:  1(0,0) 2(2,0) 3(4,0)      layer 1: 10(1,1) covers cells x1-2, y1-2
//             4(0,2) 5(2,2) 6(4,2)               11(4,0) covers tile 3 wholly
//             7(0,4) 8(2,4) 9(4,4)
void FlagFixture() {
  qt::SetLayout({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {0, 2, 0}, {2, 2, 0}, {4, 2, 0}, {0, 4, 0}, {2, 4, 0}, {4, 4, 0},
                 {1, 1, 1}, {4, 0, 1}});
  qt::SetFaces({1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6});
}

struct FlagRow {
  int tile;
  bool free, uncovered, partly, visible, openSide;
};

void ExpectFlags(const std::vector<FlagRow>& rows, const char* when) {
  for (const FlagRow& r : rows) {
    const TTile& t = Tiles[r.tile];
    SCOPED_TRACE(std::string(when) + ", tile " + std::to_string(r.tile));
    EXPECT_EQ(t.Free, r.free);
    EXPECT_EQ(t.Uncovered, r.uncovered);
    EXPECT_EQ(t.PartlyUncovered, r.partly);
    EXPECT_EQ(t.Visible, r.visible);
    EXPECT_EQ(t.OpenSide, r.openSide);
  }
}

void RemoveTile(int n) { qt::NegateTile(n); }

}  // namespace

TEST_F(RulesTest, FlagFixtureBeforeAndAfterARemoval) {
  FlagFixture();
  RecomputeBoard(true);
  // 1, 2, 4, 5 lie one cell each under tile 10: partly uncovered, not free.
  // 3 is wholly under 11: nothing. 8 has tiles 7 and 9 on both sides.
  // 5 is ringed by 2, 4, 6 and 8: its only closed tile.
  ExpectFlags({{1, false, false, true, true, true},
               {2, false, false, true, true, true},
               {3, false, false, false, false, true},
               {4, false, false, true, true, true},
               {5, false, false, true, true, false},
               {6, true, true, true, true, true},
               {7, true, true, true, true, true},
               {8, false, true, true, true, true},
               {9, true, true, true, true, true},
               {10, true, true, true, true, true},
               {11, true, true, true, true, true}},
              "full");
  EXPECT_EQ(TilesLeft, 11);
  // Free: 6 (face 3), 7 and 9 (faces 4, 5), 10 (5), 11 (6): group 5 twice.
  EXPECT_EQ(MovesAvailable, 1);
  EXPECT_EQ(FreeCount(5), 2);
  EXPECT_EQ(FreeTile(1, 5), 9);
  EXPECT_EQ(FreeTile(2, 5), 10);
  EXPECT_TRUE(Tiles[9].HasPartner);
  EXPECT_FALSE(Tiles[6].HasPartner);

  // Without tile 9, tile 8 opens on its right; without tile 6, tile 5's ring is broken.
  RemoveTile(9);
  RemoveTile(6);
  RecomputeBoard(false);
  ExpectFlags({{5, false, false, true, true, true}, {8, true, true, true, true, true}, {3, false, false, false, false, true}},
              "without 6 and 9");
  EXPECT_EQ(TilesLeft, 9);
  EXPECT_EQ(FreeCount(5), 1);
  EXPECT_FALSE(Tiles[10].HasPartner);
  // Tile 8 (face 4) now pairs with tile 7.
  EXPECT_EQ(MovesAvailable, 1);
  EXPECT_EQ(FreeTile(1, 4), 7);
  EXPECT_EQ(FreeTile(2, 4), 8);
}

TEST_F(RulesTest, HalfBlockedSidesAndTheGridEdge) {
  // Tile 1 at (2,1); tile 2 at (0,0) blocks (1,1) but not (1,2); tile 3 at
  // (4,2) blocks (4,2) but not (4,1): both sides half blocked, not free.
  qt::SetLayout({{2, 1, 0}, {0, 0, 0}, {4, 2, 0}});
  qt::SetFaces({1, 2, 3});
  RecomputeBoard(true);
  EXPECT_FALSE(Tiles[1].Free);
  EXPECT_TRUE(Tiles[1].Uncovered);
  EXPECT_TRUE(Tiles[2].Free) << "column 0 has the grid's empty column on its left";
  // A tile with both left cells empty and one right cell held is free.
  qt::SetLayout({{2, 1, 0}, {4, 2, 0}, {20, 0, 0}});
  qt::SetFaces({1, 2, 3});
  RecomputeBoard(true);
  EXPECT_TRUE(Tiles[1].Free);
}

TEST_F(RulesTest, FreeTableUnderBothRules) {
  InitGameDefaults();
  qt::SetLayout(qt::SeparateTiles(6));
  // Normal rule: five free tiles of group 7 and one of group 8.
  qt::SetFaces({7, 7, 8, 7, 7, 7});
  RecomputeBoard(true);
  EXPECT_EQ(FreeCount(7), 5);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(FreeTile(n, 7), std::vector<int>({1, 2, 4, 5})[static_cast<std::size_t>(n - 1)]);
  EXPECT_EQ(MovesAvailable, 4);
  EXPECT_FALSE(Tiles[3].HasPartner);
  EXPECT_TRUE(Tiles[6].HasPartner);

  // Sum of ten: 1, 1, 9, 5, 5, 5 (5 as face 14 too, suit numbers count).
  GameMode = 9;
  ApplyGameMode();
  qt::SetFaces({1, 10, 9, 5, 14, 23});
  RecomputeBoard(true);
  EXPECT_EQ(FreeCount(1), 1);
  EXPECT_EQ(FreeCount(9), 1);
  EXPECT_EQ(FreeCount(5), 1);
  EXPECT_EQ(MovesAvailable, 2);
  EXPECT_EQ(FreeTile(2, 1), 2) << "the listed tiles stay those of the group";
  for (int n = 1; n <= 6; ++n) EXPECT_TRUE(Tiles[n].HasPartner) << n;
  // A single free 5: no pair, no partner.
  qt::SetLayout(qt::SeparateTiles(2));
  qt::SetFaces({5, 1});
  RecomputeBoard(true);
  EXPECT_EQ(FreeCount(5), 0);
  EXPECT_EQ(MovesAvailable, 0);
  EXPECT_FALSE(Tiles[1].HasPartner);
}

TEST_F(RulesTest, AidMarksRecordOnlyChangesAfterTheFirstCount) {
  InitGameDefaults();
  FlagFixture();
  // No aid: the record is not touched.
  RenderState.ChangedTiles[0] = 77;
  RecomputeBoard(true);
  EXPECT_EQ(RenderState.ChangedTiles[0], 77);

  ShowFreeTiles = true;
  RecomputeBoard(true);
  EXPECT_EQ(RenderState.ChangedTiles[0], 0) << "a first count records nothing";
  EXPECT_TRUE(RenderState.ShownAidFlags[6]);
  EXPECT_FALSE(RenderState.ShownAidFlags[8]);
  RemoveTile(9);
  RecomputeBoard(false);
  // Tile 8 became free; tile 9 went but is removed and not listed.
  ASSERT_EQ(RenderState.ChangedTiles[0], 1);
  EXPECT_EQ(RenderState.ChangedTiles[1], 8);

  // Both aids: the list ends up with the present free tiles without partner.
  FlagFixture();
  ShowPartners = true;
  RecomputeBoard(true);
  RemoveTile(10);  // tiles 1 and 4 come free
  RemoveTile(11);  // tile 3 comes free
  RecomputeBoard(false);
  // Free now, with faces: 1 (1), 3 (2), 4 (2), 6 (3), 7 (4), 9 (5). Only 3
  // and 4 pair; the other four are free without a partner.
  std::vector<int> listed;
  for (int i = 1; i <= RenderState.ChangedTiles[0]; ++i) listed.push_back(RenderState.ChangedTiles[i]);
  EXPECT_EQ(listed, (std::vector<int>{1, 6, 7, 9}));
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(RenderState.ShownAidFlags[i], Tiles[i].HasPartner) << i;
}

TEST_F(RulesTest, ExactlyOneFreeTileLosesTheGame) {
  InitGameDefaults();
  // Tile 2 lies on the joint of tiles 1 and 3: only tile 2 is free.
  qt::SetLayout({{0, 0, 0}, {1, 0, 1}, {2, 0, 0}});
  qt::SetFaces({1, 2, 3});
  GameState = gsPlaying;
  RecomputeBoard(true);
  EXPECT_EQ(GameState, gsGameOver);
  EXPECT_EQ(sounds.Played(), std::vector<int>{ssLost});
  EXPECT_EQ(TilesLeft, 3) << "the rest of the recount still runs";
  // Two free tiles without a pair end nothing here.
  GameState = gsPlaying;
  qt::SetLayout(qt::SeparateTiles(2));
  qt::SetFaces({1, 2});
  RecomputeBoard(true);
  EXPECT_EQ(GameState, gsPlaying);
}

// ------------------------------------------------------------------ dealing

TEST_F(RulesTest, GoldenDealFromAKnownSeed) {
  InitGameDefaults();
  qt::SetLayout(qt::SeparateTiles(6));
  // Seed 12345; each step s := s * 134775813 + 1, draw (n * s) >> 32:
  //   s1 = 1655067934, n 6 -> 2: pool 35 36 [37] 38 39 40
  //   s2 = 1242767767, n 5 -> 1: 35 [36] 38 39 40
  //   s3 =  342459380, n 4 -> 0: [35] 38 39 40
  //   s4 = 2377737157, n 3 -> 1: 38 [39] 40
  //   s5 = 2721613530, n 2 -> 1: 38 [40]
  //   s6 = 1467157059, n 1 -> 0: [38]
  RandSeed = 12345;
  GameClock = 5000;
  DealTiles();
  std::vector<int> faces;
  for (int i = 1; i <= 6; ++i) faces.push_back(Tiles[i].Face);
  EXPECT_EQ(faces, (std::vector<int>{37, 36, 35, 39, 40, 38}));
  EXPECT_EQ(RandSeed, 1467157059u) << "exactly TileCount draws";
  EXPECT_EQ(Tiles[1].MatchGroup, 33);
  EXPECT_EQ(Tiles[5].MatchGroup, 34);
  EXPECT_EQ(GameStartTime, 5000u);
  EXPECT_EQ(TimeLimitEnd, 125000u);
  EXPECT_EQ(Score, 1000);
  // Six free tiles, groups 33 x 4 and 34 x 2: 3 + 1 moves.
  EXPECT_EQ(MovesAvailable, 4);

  // A reshuffle of the four left draws four values and keeps the multiset.
  RemoveTile(2);
  RemoveTile(3);
  UndoCount = 1;
  SelectionState.SelectedTile = 4;
  SelectionState.PartnerWarned = true;
  const std::uint32_t before = RandSeed;
  ReshuffleTiles();
  std::uint32_t expect = before;
  for (int i = 0; i < 4; ++i) expect = expect * 134775813u + 1u;
  EXPECT_EQ(RandSeed, expect);
  std::multiset<int> left;
  for (int i : {1, 4, 5, 6}) left.insert(Tiles[i].Face);
  EXPECT_EQ(left, (std::multiset<int>{37, 39, 40, 38}));
  EXPECT_EQ(Tiles[2].Face, -36);
  EXPECT_EQ(Tiles[3].Face, -35);
  EXPECT_EQ(UndoCount, 0);
  EXPECT_EQ(SelectionState.SelectedTile, 0);
  EXPECT_FALSE(SelectionState.PartnerWarned);
}

TEST_F(RulesTest, NewGameDealsUntilTheTargetAndResets) {
  InitGameDefaults();
  // Sum of ten on a row of four: only the two ends are free, one move at most.
  qt::SetLayout({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}}, 1);
  GameMode = 9;
  ApplyGameMode();
  RandSeed = 7;
  NewGame();
  EXPECT_EQ(MovesAvailable, 1);
  EXPECT_EQ(Tiles[1].MatchGroup + Tiles[4].MatchGroup, 10);
  EXPECT_EQ(ShufflesLeft, 4);
  EXPECT_EQ(HintsLeft, 4);
  EXPECT_EQ(RenderState.CachedHints, 0xFFFF);
  // The same seed replayed deal by deal agrees with the count of deals.
  const int deals = LastNewGameDeals();
  RandSeed = 7;
  for (int d = 1; d <= deals; ++d) {
    DealTiles();
    EXPECT_EQ(MovesAvailable >= 1, d == deals) << d;
  }

  // A minimum no deal can reach is capped: normal rule, two free tiles, one move at most.
  GameMode = 0;
  ApplyGameMode();
  qt::SetLayout({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}}, 9);
  EXPECT_EQ(ReachableStartMoves(), 1);
  NewGame();
  EXPECT_EQ(LastNewGameDeals(), 1) << "faces 35..38 are one group: every deal has its move";
}

TEST_F(RulesTest, NewGameStopsAtTheBoundWithTheBestDeal) {
  InitGameDefaults();
  // Five rows of six: the ten row ends are free. Twelve tiles of group 32
  // could fill them (nine moves), which hardly any deal gives.
  std::vector<TLayoutPos> rows;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) rows.push_back({static_cast<std::uint8_t>(2 * x), static_cast<std::uint8_t>(2 * y), 0});
  qt::SetLayout(rows, 20);
  EXPECT_EQ(CountFreeWhenFull(), 10);
  EXPECT_EQ(ReachableStartMoves(), 9);
  RandSeed = 99;
  NewGame();
  EXPECT_EQ(LastNewGameDeals(), MaxDealsPerGame);
  const std::uint16_t moves = MovesAvailable;
  std::vector<int> faces;
  for (int i = 1; i <= 30; ++i) faces.push_back(Tiles[i].Face);
  // Replay: the first deal with the most moves is the one kept.
  RandSeed = 99;
  int best = -1;
  std::vector<int> bestFaces;
  for (int d = 0; d < MaxDealsPerGame; ++d) {
    DealTiles();
    if (MovesAvailable > best) {
      best = MovesAvailable;
      bestFaces.clear();
      for (int i = 1; i <= 30; ++i) bestFaces.push_back(Tiles[i].Face);
    }
  }
  EXPECT_EQ(moves, best);
  EXPECT_EQ(faces, bestFaces);
}
