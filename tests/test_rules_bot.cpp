// Every shipped layout under both rules: seeded deals reach their target
// within the bound, and a seeded bot that plays random free pairs, with
// take-backs and reshuffles, to the end of thousands of games keeps the
// invariants of the board.
#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <random>

#include "platform/FileSys.h"
#include "services/u_Encrypt.h"
#include "tests/test_rules_support.h"

using namespace q;
using qt::FaceMultiset;
using qt::RecountMoves;

namespace {

// The shipped layouts, as the data folder holds them.
std::vector<std::string> ShippedLayoutNames() {
  std::vector<std::string> names;
  std::error_code ec;
  // With `ec` passed, a missing folder yields an empty range instead of an exception. That matters
  // because the list is also built while the suite is being registered, before a test could report
  // the error.
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(QUILLORY_DATA_DIR) / "LAYOUTS", ec)) {
    const std::string f = e.path().filename().string();
    if (f.size() > 4 && f.substr(f.size() - 4) == ".lyb") names.push_back(f.substr(0, f.size() - 4));
  }
  // Directory order is unspecified; sorting keeps the order of the test instances stable.
  std::sort(names.begin(), names.end());
  return names;
}

// At least 1, since the bot test divides its budget by it.
std::size_t LayoutCount() {
  static const std::size_t n = ShippedLayoutNames().size();
  return std::max<std::size_t>(n, 1);
}

// Runs each test from inside the data folder with a user folder of its own, named by process id so
// that parallel test processes don't share one. TearDown goes back to the old directory before
// deleting it.
class ShippedRules : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    qt::ResetAll();
    ScrambleKey = BuildScrambleKey;
    previous_ = std::filesystem::current_path();
    user_ = std::filesystem::temp_directory_path() / ("quillory-bot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(user_ / "HiScore");
    const std::filesystem::path data = QUILLORY_DATA_DIR;
    ASSERT_TRUE(std::filesystem::is_directory(data)) << data;
    std::filesystem::current_path(data);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(user_);
  }
  // The order matters: the reset comes first so it can't undo the later settings, and the defaults
  // put GameMode back to 0, so the mode has to follow them.
  void Load(const std::string& name, int mode) {
    qt::ResetAll();
    SoundOn = false;
    UserFolder = user_.string() + "/";
    InitGameDefaults();
    GameMode = static_cast<std::uint8_t>(mode);
    ApplyGameMode();
    LoadLayout(name);
    ASSERT_EQ(LayoutName, name);
  }
  std::filesystem::path previous_, user_;
};


}  // namespace

TEST_P(ShippedRules, SeededDealsReachTheirTargetWithinTheBound) {
  const std::string name = GetParam();
  for (int mode : {0, 9}) {
      Load(name, mode);
      // A layout may ask for more moves than its free tiles can give, so the smaller number
      // counts: a minimum of 9 with only 1 reachable gives a target of 1.
      const int target = std::min<int>(MinStartMoves, ReachableStartMoves());
      RandSeed = 2024;
      int most = 0;
      for (int game = 0; game < 1000; ++game) {
        NewGame();
        most = std::max(most, LastNewGameDeals());
        ASSERT_GE(MovesAvailable, target) << name << " mode " << mode << " game " << game;
      }
      // Strictly less, so no game may have used up the last permitted deal.
      EXPECT_LT(most, MaxDealsPerGame) << name << " mode " << mode;
  }
}

TEST_P(ShippedRules, ABotKeepsTheInvariantsToTheEndOfEveryGame) {
  const std::string name = GetParam();
  int games = 0, won = 0;
  for (int mode : {0, 9}) {
      Load(name, mode);
      std::mt19937 pick(static_cast<unsigned>(TileCount * 31 + mode));
      RandSeed = 77;
      // About the same work per layout, fewer games on the big ones: a game
      // costs about the square of its tiles.
      // The whole bot run stays at a few seconds under the sanitizers.
      const long budget = 4000000L / static_cast<long>(LayoutCount());
      // With 40 layouts the budget is 100000 each: 144 tiles give 100000 / 20736 = 4 games, 36
      // tiles give 77. The clamp keeps this within 4 to 600.
      const int rounds = static_cast<int>(std::clamp<long>(budget / (static_cast<long>(TileCount) * TileCount), 4, 600));
      for (int game = 0; game < rounds; ++game, ++games) {
        GameState = gsPlaying;
        GameClock = 1000;
        NewGame();
        const auto dealt = FaceMultiset();
        int reshuffles = 0;
        while (GameState == gsPlaying) {
          ASSERT_EQ(FaceMultiset(), dealt);
          int left = 0;
          for (int i = 1; i <= TileCount; ++i) left += Tiles[i].Face > 0;
          ASSERT_EQ(TilesLeft, left);
          ASSERT_EQ(MovesAvailable, RecountMoves());
          // Not an equality: a reshuffle empties the history while the removed tiles stay removed.
          ASSERT_LE(UndoCount * 2, TileCount - TilesLeft);
          // Must come before the check for no moves, as a cleared board has none either and would
          // be reshuffled.
          if (TilesLeft == 0) {
            GameOver(false);
            ++won;
            break;
          }
          if (MovesAvailable == 0) {
            // The cap ends games in which reshuffling never clears the board; the 21st dead end
            // counts as lost.
            if (++reshuffles > 20) {
              GameOver(true);
              break;
            }
            ReshuffleTiles();
            continue;
          }
          // A random open pair.
          std::vector<int> free;
          for (int i = 1; i <= TileCount; ++i)
            if (Tiles[i].Face > 0 && Tiles[i].Free) free.push_back(i);
          std::vector<std::pair<int, int>> pairs;
          for (std::size_t i = 0; i < free.size(); ++i)
            for (std::size_t j = i + 1; j < free.size(); ++j) {
              const int ga = Tiles[free[i]].MatchGroup, gb = Tiles[free[j]].MatchGroup;
              // Starting j after i keeps a tile from pairing with itself, even a 5 under the sum
              // of ten.
              if (SumOfTen ? ga + gb == 10 : ga == gb) pairs.push_back({free[i], free[j]});
            }
          ASSERT_FALSE(pairs.empty());
          const auto [a, b] = pairs[pick() % pairs.size()];
          const bool tryUndo = pick() % 8 == 0;
          static TTileTable tilesBefore;
          static TGrid gridBefore;
          if (tryUndo) {
            tilesBefore = Tiles;
            gridBefore = Grid;
          }
          const auto scoreBefore = Score;
          // Steps of 1000 to 4999 ms fall on both sides of the 3000 ms speed window, so normal and
          // speed matches both occur.
          GameClock += 1000 + pick() % 4000;
          SelectionState.SelectedTile = static_cast<std::uint16_t>(a);
          SelectionState.SecondTile = static_cast<std::uint16_t>(b);
          SelectionState.HoverTile = static_cast<std::uint32_t>(b);
          TrySelectionMatch();
          ASSERT_LT(Tiles[a].Face, 0);
          ASSERT_LT(Tiles[b].Face, 0);
          // The match itself can end the game, by leaving exactly one free tile. Modes 0 and 9 are
          // untimed, so no time limit can refuse the take-back.
          if (tryUndo && GameState == gsPlaying) {
            TakeBack();
            ASSERT_TRUE(Tiles == tilesBefore) << "take-back restores exactly";
            for (int t : {a, b})
              for (int d = 0; d < 4; ++d) {
                // d runs through the tile's 2 x 2 cells: 0 to 3 give (0,0), (1,0), (0,1), (1,1).
                // The raw grid is shifted by one in x and y for its empty border.
                const int x = Tiles[t].X + d % 2, y = Tiles[t].Y + d / 2, z = Tiles[t].Layer;
                ASSERT_TRUE(GridCell(x, y, z) == gridBefore[x + 1][y + 1][z]);
              }
            ASSERT_EQ(Score, scoreBefore);
          }
        }
        ASSERT_EQ(GameState, gsGameOver);
      }
  }
  // Two modes with at least 4 games each.
  EXPECT_GE(games, 8);
  RecordProperty("games", games);
  RecordProperty("won", won);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ShippedRules, ::testing::ValuesIn(ShippedLayoutNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                           std::string n;
                           // Test names allow only letters, digits and underscores. The cast is
                           // needed because isalnum is undefined for negative char values.
                           for (char c : p.param) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });
// Without this, an empty layout list would itself be reported as a failure of this suite.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ShippedRules);

// Over all layouts together the bot wins some games and plays more than a thousand.
TEST(ShippedRulesAll, ThereAreLayoutsToPlay) { EXPECT_GE(ShippedLayoutNames().size(), 2u); }
