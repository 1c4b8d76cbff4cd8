// Long play: the seeded bot over every shipped layout and all eighteen modes
// (each layout and mode in turn), playing random open pairs with take-backs,
// hints, reshuffles and now and then a saved game put back, to the end of
// every game, checking the model's invariants after every step.
//
// QUILLORY_LONG_PLAY_GAMES sets the number of games (default 252: every
// layout in every mode once); `make long-play` runs 10,000.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/FileSys.h"
#include "services/u_Encrypt.h"
#include "tests/test_rules_support.h"

using namespace q;
using qt::FaceMultiset;
using qt::RecountMoves;

namespace {

// A folder that can't be opened sets ec instead of throwing and yields an empty list, which the
// test's size check then turns into a failure. Sorting matters because directory order is
// unspecified and the game number picks a layout by its position.
std::vector<std::string> ShippedLayoutNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(QUILLORY_DATA_DIR) / "LAYOUTS", ec)) {
    const std::string f = e.path().filename().string();
    // The length test drops a file named just ".lyb" and keeps the subtraction from wrapping.
    if (f.size() > 4 && f.substr(f.size() - 4) == ".lyb") names.push_back(f.substr(0, f.size() - 4));
  }
  std::sort(names.begin(), names.end());
  return names;
}


// The tiles as a saved game keeps them: the flags of a removed tile mean nothing.
std::vector<TTile> Kept() {
  std::vector<TTile> v;
  for (int i = 1; i <= TileCount; ++i) {
    TTile t = Tiles[i];
    // Only the position, face and match group of a removed tile survive. The rest returns to its
    // defaults, so stale flags can't fail the comparison around a reload.
    if (t.Face < 0) {
      const TTile bare = t;
      t = TTile{};
      t.X = bare.X, t.Y = bare.Y, t.Layer = bare.Layer, t.Face = bare.Face, t.MatchGroup = bare.MatchGroup;
    }
    v.push_back(t);
  }
  return v;
}

struct LongPlay : ::testing::Test {
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::path user;
  void SetUp() override {
    ScrambleKey = BuildScrambleKey;
    user = std::filesystem::temp_directory_path() / ("quillory-long-play-" + std::to_string(::getpid()));
    std::filesystem::create_directories(user / "HiScore");
    std::filesystem::create_directories(user / "SAVED");
    ASSERT_TRUE(std::filesystem::is_directory(QUILLORY_DATA_DIR));
    std::filesystem::current_path(QUILLORY_DATA_DIR);
  }
  void TearDown() override {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(user);
  }
};

}  // namespace

TEST_F(LongPlay, EveryLayoutAndModeKeepsTheInvariants) {
  const std::vector<std::string> layouts = ShippedLayoutNames();
  ASSERT_GE(layouts.size(), 14u);
  const char* env = std::getenv("QUILLORY_LONG_PLAY_GAMES");
  const long games = env && *env ? std::strtol(env, nullptr, 10) : static_cast<long>(layouts.size() * 18);
  qt::TFakeSoundLibrary lib;
  std::mt19937 pick(20240613u);
  long won = 0, lost = 0, ended = 0, moves = 0, takeBacks = 0, reshuffles = 0, reloads = 0;
  for (long g = 0; g < games; ++g) {
    // With 14 layouts, game 15 is layout 1 in mode 1, and game 252 starts over at layout 0 in mode
    // 0.
    const std::string& name = layouts[static_cast<std::size_t>(g) % layouts.size()];
    const int mode = static_cast<int>((g / static_cast<long>(layouts.size())) % 18);
    qt::ResetAll();
    UserFolder = user.string() + "/";
    InitGameDefaults();
    PlayerName = "Bot";
    GameMode = static_cast<std::uint8_t>(mode);
    ApplyGameMode();
    ShowPartners = pick() % 2;
    ShowFreeTiles = pick() % 2;
    LoadLayout(name);
    ASSERT_EQ(LayoutName, name);
    RandSeed = static_cast<std::uint32_t>(g * 7919 + 1);
    GameClock = 1000;
    GameState = gsPlaying;
    NewGame();
    ASSERT_EQ(TilesLeft, TileCount);
    // Taken once after the deal and compared in each round, after removals, take-backs and
    // reshuffles alike, so none of them may lose or invent a face.
    const auto dealt = FaceMultiset();
    int shuffles = 0;
    bool counted = false;
    while (GameState == gsPlaying) {
      SCOPED_TRACE(name + " mode " + std::to_string(mode) + " game " + std::to_string(g));
      ASSERT_EQ(FaceMultiset(), dealt);
      int left = 0;
      for (int i = 1; i <= TileCount; ++i) left += Tiles[i].Face > 0;
      ASSERT_EQ(TilesLeft, left);
      ASSERT_EQ(MovesAvailable, RecountMoves());
      // An undo entry stands for a removed pair: with 144 tiles dealt and 140 left there may be at
      // most two entries.
      ASSERT_LE(UndoCount * 2, TileCount - TilesLeft);
      ASSERT_GE(Score, 0);
      // A cleared board is handled before the clock and the stuck check: it has no moves left
      // either, and would otherwise count as lost.
      if (TilesLeft == 0) {
        GameOver(false);
        ++won;
        counted = true;
        break;
      }
      if (GameIsTimed() && GameClock >= TimeLimitEnd) {
        GameOver(true);
        ++lost;
        counted = true;
        break;
      }
      if (MovesAvailable == 0) {
        // The counter goes up first, so twelve reshuffles are allowed and the thirteenth stuck
        // board ends the game. Once ShufflesLeft is 0, the bot gives up about half the time and
        // otherwise reshuffles anyway.
        if (++shuffles > 12 || (ShufflesLeft == 0 && pick() % 2)) {
          GameOver(true);
          ++lost;
          counted = true;
          break;
        }
        ReshuffleTiles();
        ++reshuffles;
        // The new arrangement may be stuck too, so it goes through the checks again before a pair
        // is picked.
        continue;
      }
      // Now and then the game is saved and put back: the same game.
      if (pick() % 40 == 0) {
        const TStringList before = EncodeSavedGame();
        SaveGame();
        const std::vector<TTile> tiles = Kept();
        // Emptied first so that a failure message shows a problem of this load and not an older
        // one.
        ClearReportedProblems();
        ASSERT_TRUE(LoadGame()) << (ReportedProblems().empty() ? std::string("no report") : ReportedProblems().back());
        ASSERT_EQ(EncodeSavedGame(), before);
        ASSERT_TRUE(Kept() == tiles);
        ++reloads;
      }
      if (pick() % 10 == 0) FindHint(true, pick() % 2);
      std::vector<int> free;
      for (int i = 1; i <= TileCount; ++i)
        if (Tiles[i].Face > 0 && Tiles[i].Free) free.push_back(i);
      std::vector<std::pair<int, int>> pairs;
      for (std::size_t i = 0; i < free.size(); ++i)
        for (std::size_t j = i + 1; j < free.size(); ++j) {
          const int ga = Tiles[free[i]].MatchGroup, gb = Tiles[free[j]].MatchGroup;
          // In sum-of-ten play groups 3 and 7 match, as do 5 and 5; otherwise the groups must be
          // equal.
          if (SumOfTen ? ga + gb == 10 : ga == gb) pairs.push_back({free[i], free[j]});
        }
      // MovesAvailable was not 0, so this separate search must find a pair too. An empty list
      // would also make the modulo below divide by zero.
      ASSERT_FALSE(pairs.empty());
      const auto [a, b] = pairs[pick() % pairs.size()];
      const bool tryUndo = pick() % 8 == 0;
      static TTileTable tilesBefore;
      static TGrid gridBefore;
      // Copied after any hint and before the selection changes, so the take-back is measured
      // against the table as it stood just before the match.
      if (tryUndo) tilesBefore = Tiles, gridBefore = Grid;
      GameClock += 500 + pick() % 3000;
      SelectionState.SelectedTile = static_cast<std::uint16_t>(a);
      SelectionState.SecondTile = static_cast<std::uint16_t>(b);
      SelectionState.HoverTile = static_cast<std::uint32_t>(b);
      TrySelectionMatch();
      ++moves;
      ASSERT_LT(Tiles[a].Face, 0);
      ASSERT_LT(Tiles[b].Face, 0);
      if (tryUndo && GameState == gsPlaying) {
        const std::uint16_t undoBefore = UndoCount;
        TakeBack();
        // A timed game refuses a take-back whose penalty would end its time.
        if (UndoCount != undoBefore) {
          ++takeBacks;
          ASSERT_TRUE(Tiles == tilesBefore) << "take-back restores exactly";
          ASSERT_TRUE(Grid == gridBefore);
        } else {
          ASSERT_TRUE(GameIsTimed());
        }
      }
    }
    ASSERT_EQ(GameState, gsGameOver);
    // counted is set just where the loop itself calls GameOver, so each game lands in one of the
    // three totals and the closing sum must equal games.
    if (!counted) ++ended;  // the model itself ended it (the last pair, or the time ran out)
  }
  std::printf("long play: %ld games (%ld won, %ld lost, %ld ended by the model), %ld moves, %ld take-backs, %ld reshuffles, %ld reloads\n",
              games, won, lost, ended, moves, takeBacks, reshuffles, reloads);
  RecordProperty("games", static_cast<int>(games));
  EXPECT_EQ(won + lost + ended, games);
}
