// The saved game: the file's lines, the round trip, the reloads and the
// damaged files that leave the fresh game as it was.
#include "platform/FileSys.h"
#include "services/u_Encrypt.h"
#include "tests/test_rules_support.h"

using namespace q;
using qt::RulesTest;

namespace {

// Log shared by the loader hooks that SetUp installs, one text per call, such as "tileset Glass".
// The static list outlives each test, so it must be cleared before a load whose reloads are
// compared.
std::vector<std::string>& Reloads() {
  static std::vector<std::string> r;
  return r;
}

// What a load must put back, or leave alone.
struct TSnapshot {
  std::vector<TTile> tiles;
  TGrid grid;
  TLayoutBounds bounds;
  std::uint16_t count, undo, left, moves;
  // Entry j of the undo list lands at index j - 1; entries past UndoCount are not taken.
  std::vector<std::uint16_t> undoA, undoB;
  std::vector<std::int32_t> undoScores;
  std::int32_t score;
  std::string names;
  std::uint8_t mode, shuffles, hints, style;
  bool freeTiles, partners;
  // Elapsed and remaining are differences, because a load moves the clock and both ends of the
  // time together; only clock is an absolute reading.
  std::uint32_t elapsed, remaining, clock;
  std::uint16_t selected, hint, partner;
  bool warned;
  // Compares member by member, so a field added here is checked by every snapshot comparison,
  // provided its type has ==.
  bool operator==(const TSnapshot&) const = default;
};

TSnapshot Snap() {
  TSnapshot s{};
  for (int i = 1; i <= TileCount; ++i) {
    TTile t = Tiles[i];
    if (t.Face < 0) {  // the flags of a removed tile mean nothing
      const TTile bare = t;
      // Starting again from a default tile drops the other fields, so two snapshots agree on a
      // removed tile when place, face and group agree.
      t = TTile{};
      t.X = bare.X, t.Y = bare.Y, t.Layer = bare.Layer, t.Face = bare.Face, t.MatchGroup = bare.MatchGroup;
    }
    s.tiles.push_back(t);
  }
  s.grid = Grid;
  s.bounds = LayoutBounds;
  s.count = TileCount;
  s.undo = UndoCount;
  s.left = TilesLeft;
  s.moves = MovesAvailable;
  // The undo arrays count from 1, and leftovers beyond UndoCount must not make two equal games
  // differ.
  for (int j = 1; j <= UndoCount; ++j) {
    s.undoA.push_back(UndoTileA[j]);
    s.undoB.push_back(UndoTileB[j]);
    s.undoScores.push_back(UndoScore[j]);
  }
  s.score = Score;
  s.names = TileSetName + "|" + BoardName + "|" + MusicName + "|" + PlayerName + "|" + LayoutName;
  s.mode = GameMode;
  s.shuffles = ShufflesLeft;
  s.hints = HintsLeft;
  s.style = TileStyle;
  s.freeTiles = ShowFreeTiles;
  s.partners = ShowPartners;
  s.elapsed = GameClock - GameStartTime;
  s.remaining = TimeLimitEnd - GameClock;
  s.clock = GameClock;
  s.selected = SelectionState.SelectedTile;
  s.hint = SelectionState.HintTile;
  s.partner = SelectionState.HintPartner;
  s.warned = SelectionState.PartnerWarned;
  return s;
}

class SavedGameTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    ScrambleKey = BuildScrambleKey;
    UserFolder = "user/";
    ForceDirectories("user/SAVED");
    // Installed and loadable (the game resumed on it keeps its own tiles).
    qt::WriteScrambled("LAYOUTS\\Lay.lyb", EncodeLayout(TLayoutData{qt::SeparateTiles(16), 1}));
    qt::WriteRaw("Music/Rain.ogg", {'O', 'g', 'g', 'S'});  // the music the games below name
    InitGameDefaults();
    MahJonggView.LoadTileSet = [](const std::string& n) { Reloads().push_back("tileset " + n); };
    MahJonggView.LoadBoard = [](const std::string& n) { Reloads().push_back("board " + n); };
    MahJonggView.LoadSounds = [] { Reloads().push_back("sounds"); };
    Reloads().clear();
  }

  // A game on 20 tiles (two layers) in mode 13, three pairs removed, a
  // selection and a hint.
  void PlaySome() {
    std::vector<TLayoutPos> v = qt::SeparateTiles(16);
    // These four lie on layer 1 exactly above the first four tiles of layer 0, so the saved game
    // also has covered tiles.
    for (int i = 0; i < 4; ++i) v.push_back({static_cast<std::uint8_t>(i * 4), 0, 1});
    qt::SetLayout(v, 1);
    LayoutName = "Lay";
    TileSetName = "Glass";
    BoardName = "Wood";
    MusicName = "Rain";
    PlayerName = "Zoe";
    TileStyle = 1;
    GameMode = 13;
    // Mode 13 switches on the sum-of-ten rule, on which the pair search below relies.
    ApplyGameMode();
    ShowPartners = true;
    // A fixed seed ahead of NewGame keeps the deal the same from run to run.
    RandSeed = 4242;
    GameClock = 1000;
    NewGame();
    GameState = gsPlaying;
    for (int k = 0; k < 3 && MovesAvailable > 0; ++k) {
      // Finds the first two free, present tiles whose groups add up to 10, such as 3 and 7 or 5
      // and 5. Setting b ends both loops.
      int a = 0, b = 0;
      for (int i = 1; i <= TileCount && !b; ++i)
        for (int j = i + 1; j <= TileCount && !b; ++j)
          if (Tiles[i].Free && Tiles[j].Free && Tiles[i].Face > 0 && Tiles[j].Face > 0 &&
              Tiles[i].MatchGroup + Tiles[j].MatchGroup == 10)
            a = i, b = j;
      // Time passes only by hand: 3 x 5000 + 777 is added after NewGame, so the save carries an
      // elapsed time.
      GameClock += 5000;
      SelectionState.SelectedTile = static_cast<std::uint16_t>(a);
      SelectionState.SecondTile = static_cast<std::uint16_t>(b);
      TrySelectionMatch();
    }
    // The tests below read undo entries 1 and 3, so fewer than three removals must fail here. The
    // assertion leaves PlaySome only, not the calling test.
    ASSERT_EQ(UndoCount, 3);
    // The selection has to be a tile still on the board; a file that selects a removed tile is
    // refused on loading.
    for (int i = 1; i <= TileCount; ++i)
      if (Tiles[i].Free && Tiles[i].Face > 0) {
        SelectionState.SelectedTile = static_cast<std::uint16_t>(i);
        break;
      }
    SelectionState.HintTile = SelectionState.SelectedTile;
    ShufflesLeft = 2;
    HintsLeft = 1;
    GameClock += 777;
  }

  // The fresh game a failed load must leave alone.
  void FreshGame() {
    // Size, seed and clock all differ from PlaySome (8 tiles instead of 20), so a value left over
    // cannot pass for a loaded one.
    InitGameDefaults();
    qt::SetLayout(qt::SeparateTiles(8), 1);
    RandSeed = 1;
    GameClock = 50;
    NewGame();
  }
};

}  // namespace

TEST_F(SavedGameTest, RoundTripPutsTheGameBack) {
  PlaySome();
  const TSnapshot saved = Snap();
  SaveGame();
  FreshGame();
  ASSERT_TRUE(LoadGame());
  TSnapshot back = Snap();
  // Loading restarts the clock at elapsed + 1. It is the one field allowed to differ, so it is put
  // back before the whole comparison.
  EXPECT_EQ(back.clock, saved.elapsed + 1);
  back.clock = saved.clock;
  EXPECT_TRUE(back == saved);
  EXPECT_EQ(back.tiles, saved.tiles) << "faces, places and the recomputed flags of present tiles";
  EXPECT_EQ(back.grid, saved.grid) << "removed tiles come back as removed cells";
  // The rule, the score category and the shown score are outside the snapshot, so a load that
  // forgot to set them would show only here.
  EXPECT_EQ(SumOfTen, true);
  EXPECT_EQ(ScoreCategory, 2);
  EXPECT_EQ(ShownScore, Score);
  EXPECT_EQ(Reloads(), (std::vector<std::string>{"tileset Glass", "board Wood", "sounds"}));
  // A take-back after loading puts the last pair back.
  const int a = UndoTileA[3], b = UndoTileB[3];
  // The snapshot leaves out GameState, so the test puts the game in play itself before taking
  // back.
  GameState = gsPlaying;
  TakeBack();
  EXPECT_GT(Tiles[a].Face, 0);
  EXPECT_GT(Tiles[b].Face, 0);
}

TEST_F(SavedGameTest, LineCountsAndPlaces) {
  std::vector<TLayoutPos> v = qt::SeparateTiles(72);
  // A second layer over the first gives 144 tiles. The new element is built from v before
  // push_back may move the storage.
  for (int i = 0; i < 72; ++i) v.push_back({v[static_cast<std::size_t>(i)].X, v[static_cast<std::size_t>(i)].Y, 1});
  qt::SetLayout(v);
  std::vector<int> faces(144, 1);
  qt::SetFaces(faces);
  UndoCount = 10;
  TStringList l = EncodeSavedGame();
  // The 21 are 10 lines before the tiles, the undo count, and 10 lines after the undo entries.
  // Each tile takes 5 lines and each undo entry 3, so the count stands at 10 + 5 * 144 = 730.
  EXPECT_EQ(l.size(), 771u);  // 21 + 720 + 30
  EXPECT_EQ(l[730], "10");
  EXPECT_EQ(l[762], "Platzhalter");
  UndoCount = 0;
  l = EncodeSavedGame();
  EXPECT_EQ(l.size(), 741u);
  EXPECT_EQ(l[730], "0");
  EXPECT_EQ(l[731], "0") << "the aid lines follow at once";
  EXPECT_EQ(l[732], "Platzhalter");
}

TEST_F(SavedGameTest, TimesAtSaveAndLoad) {
  qt::SetLayout(qt::SeparateTiles(4));
  qt::SetFaces({1, 1, 2, 2});
  LayoutName = "Lay";
  GameMode = 3;
  ApplyGameMode();
  GameState = gsPlaying;
  GameStartTime = 1000;
  GameClock = 66000;
  TimeLimitEnd = 108500;
  TStringList l = EncodeSavedGame();
  const std::size_t b = 10 + 5 * 4;
  // Elapsed is 66000 - 1000 = 65000; remaining is 108500 - 66000 = 42500.
  EXPECT_EQ(l[b + 5], "65000");
  EXPECT_EQ(l[b + 6], "42500");
  SaveGame();
  ASSERT_TRUE(LoadGame());
  // The start becomes 1 and the clock 1 + 65000; the limit follows at 65001 + 42500 = 107501, so
  // both spans survive.
  EXPECT_EQ(GameClock, 65001u);
  EXPECT_EQ(GameStartTime, 1u);
  EXPECT_EQ(TimeLimitEnd, 107501u);
  // Past the limit: "0".
  GameClock = TimeLimitEnd + 5;
  EXPECT_EQ(EncodeSavedGame()[b + 6], "0");
  // Paused (also with the menu open): the times as the pause began.
  GameState = gsPaused;
  GameStartTime = 1000;
  PauseStartTime = 30000;
  GameClock = 90000;
  TimeLimitEnd = 100000;
  l = EncodeSavedGame();
  // The pause start stands in for the clock: 30000 - 1000 = 29000 and 100000 - 30000 = 70000. The
  // clock's 90000 plays no part.
  EXPECT_EQ(l[b + 5], "29000");
  EXPECT_EQ(l[b + 6], "70000");
}

TEST_F(SavedGameTest, WhatIsReloaded) {
  qt::SetLayout(qt::SeparateTiles(4));
  qt::SetFaces({1, 1, 2, 2});
  LayoutName = "Lay";
  struct Case {
    const char* what;
    std::string tileSet, board;
    int style;
    std::vector<std::string> reloads;
  };
  // A changed tile set or style reloads all three, a changed board only the board. Tile set names
  // are compared with regard to letter case.
  const Case cases[] = {
      {"same names and style", "MahJongg", "Purple", 0, {}},
      {"another style only", "MahJongg", "Purple", 2, {"tileset MahJongg", "board Purple", "sounds"}},
      {"another board only", "MahJongg", "Stone", 0, {"board Stone"}},
      {"a tile set of another letter case", "MAHJONGG", "Purple", 0, {"tileset MAHJONGG", "board Purple", "sounds"}},
  };
  for (const Case& c : cases) {
    TileSetName = c.tileSet;
    BoardName = c.board;
    TileStyle = static_cast<std::uint8_t>(c.style);
    SaveGame();
    // The names in use are set back after saving, since the load decides by comparing them with
    // the file's.
    TileSetName = "MahJongg";
    BoardName = "Purple";
    TileStyle = 0;
    Reloads().clear();
    ASSERT_TRUE(LoadGame()) << c.what;
    EXPECT_EQ(Reloads(), c.reloads) << c.what;
  }
  // A long name comes back cut to 255.
  PlayerName = std::string(300, 'n');
  SaveGame();
  PlayerName.clear();
  ASSERT_TRUE(LoadGame());
  EXPECT_EQ(PlayerName, std::string(255, 'n'));
}

TEST_F(SavedGameTest, AnIdleHintWithoutItsPartnerFollowsSoon) {
  qt::SetLayout(qt::SeparateTiles(4));
  qt::SetFaces({1, 1, 2, 2});
  LayoutName = "Lay";
  GameMode = 0;
  ApplyGameMode();
  GameStartTime = 0;
  GameClock = 60000;
  SelectionState.HintTile = 1;
  SaveGame();
  ASSERT_TRUE(LoadGame());
  // The elapsed 60000 puts the clock at 60001, and the last action is dated 35000 before it, at
  // 25001.
  EXPECT_EQ(SelectionState.LastActionTime, 60001u - 35000u);
}

TEST_F(SavedGameTest, DamagedOrForeignFilesLeaveTheFreshGame) {
  PlaySome();
  const TStringList good = EncodeSavedGame();
  // With 20 tiles and 3 undo entries b is 10 + 100 + 9 = 119, the last line of the undo entries;
  // the lines after it are counted from there.
  const std::size_t n = TileCount, h = UndoCount, b = 10 + 5 * n + 3 * h;
  // A present tile (one still on the board) and a removed one of the file.
  std::size_t present = 0, removedTile = UndoTileA[1];
  // A removed tile keeps its face with a negative sign, so a positive face means present.
  for (std::size_t i = 1; i <= n && !present; ++i)
    if (Tiles[static_cast<long>(i)].Face > 0) present = i;
  struct Case {
    const char* what;
    TStringList lines;
  };
  auto with = [&](std::size_t line, const std::string& v) {
    TStringList l = good;
    l[line] = v;
    return l;
  };
  auto tileLine = [](std::size_t i, int field) { return 5 * i + 5 + static_cast<std::size_t>(field); };
  // Several cases stand one step past a limit: 11 undo entries for 20 tiles, selection 21 of 20,
  // and 4294967296, which is 2 to the 32nd.
  const Case cases[] = {
      {"short", TStringList(good.begin(), good.end() - 1)},
      {"only names", TStringList(good.begin(), good.begin() + 5)},
      {"a word where a number is due", with(6, "lots")},
      {"a word for a face", with(tileLine(3, 0), "x")},
      {"mode 18", with(b + 4, "18")},
      {"tile count 453", with(5, "453")},
      {"tile count 0", with(5, "0")},
      {"face 43", with(tileLine(2, 0), "43")},
      {"face 0", with(tileLine(2, 0), "0")},
      {"a group that does not fit its face", with(tileLine(2, 4), "34")},
      {"column 31", with(tileLine(2, 1), "31")},
      {"an overlap", [&] {
         // Tile 2 takes over the place of tile 1, so each line is valid alone and only the two
         // together are wrong.
         TStringList l = good;
         l[tileLine(2, 1)] = l[tileLine(1, 1)];
         l[tileLine(2, 2)] = l[tileLine(1, 2)];
         l[tileLine(2, 3)] = l[tileLine(1, 3)];
         return l;
       }()},
      {"an undo entry naming a present tile", with(8 + 5 * n + 3, std::to_string(present))},
      {"an undo entry naming tile 0", with(8 + 5 * n + 3, "0")},
      {"more undo entries than half the tiles", with(10 + 5 * n, std::to_string(n / 2 + 1))},
      {"a selection naming a removed tile", with(b + 7, std::to_string(removedTile))},
      {"a selection beyond the tiles", with(b + 7, std::to_string(n + 1))},
      {"a truth value that is a word", with(b + 1, "maybe")},
      {"a negative time", with(b + 5, "-5")},
      {"a time above 32 bits", with(b + 6, "4294967296")},
      {"a score above the cap", with(6, "100000")},
      {"a layout name that climbs out of its folder", with(4, "..\\..\\Lay")},
      {"a layout name with a separator", with(4, "sub/Lay")},
      {"a layout name with a backslash", with(4, "sub\\Lay")},
      {"a layout name with a drive", with(4, "C:Lay")},
  };
  for (const Case& c : cases) {
    // The lines are scrambled with the right key and name, so a refusal comes from their content
    // and not from unreadable bytes.
    SaveScrambledLines(SaveGameWriteName(), sdScramble, c.lines, ScrambleKey);
    FreshGame();
    ClearReportedProblems();
    const TSnapshot fresh = Snap();
    Reloads().clear();
    EXPECT_FALSE(LoadGame()) << c.what;
    // A refusal must come before the first change to the game: same snapshot, no reload asked for,
    // and exactly one problem reported.
    EXPECT_TRUE(Snap() == fresh) << c.what;
    EXPECT_TRUE(Reloads().empty()) << c.what;
    EXPECT_EQ(ReportedProblems().size(), 1u) << c.what;
  }
  // The file of another user folder reads as garbage here.
  ForceDirectories("other/SAVED");
  SaveScrambledLines("other/SAVED/LASTGAME.SVE", sdScramble, good, ScrambleKey);
  // The bytes are copied unchanged; only the path they were scrambled under differs.
  qt::WriteRaw("user/SAVED/LASTGAME.SVE", qt::ReadRaw("other/SAVED/LASTGAME.SVE"));
  FreshGame();
  const TSnapshot fresh = Snap();
  EXPECT_FALSE(LoadGame());
  EXPECT_TRUE(Snap() == fresh);
  // A layout no longer installed: ignored without a word; no file: nothing.
  SaveScrambledLines(SaveGameWriteName(), sdScramble, with(4, "Gone"), ScrambleKey);
  ClearReportedProblems();
  EXPECT_FALSE(LoadGame());
  EXPECT_TRUE(Snap() == fresh);
  EXPECT_TRUE(ReportedProblems().empty());
  DeleteFile(SaveGameReadName());
  EXPECT_FALSE(LoadGame());
  // The untouched file loads.
  SaveScrambledLines(SaveGameWriteName(), sdScramble, good, ScrambleKey);
  // Shows that the refusals above were due to the changed lines and not to the file they started
  // from.
  EXPECT_TRUE(LoadGame());
}

// The deal is resumed whatever the file names as its tile set, board and
// music; a name that could leave its folder, or music that would not load,
// leaves the asset in force (reported once), and nothing is loaded by it.
TEST_F(SavedGameTest, AssetNamesAreTakenOnlyWhenTheyCanBeUsed) {
  PlaySome();
  const TStringList good = EncodeSavedGame();
  struct Case {
    const char* what;
    std::size_t line;
    std::string value;
    std::string names;  // tile set|board|music after the load
    std::size_t reports;
  };
  const Case cases[] = {
      {"a tile set outside its folder", 0, "..\\TileSets\\Glass", "MahJongg|Wood|Rain", 1},
      {"a tile set with a separator", 0, "x/Glass", "MahJongg|Wood|Rain", 1},
      {"a board outside its folder", 1, "..\\Boards\\Wood", "Glass|Purple|Rain", 1},
      {"a board with a drive", 1, "C:Wood", "Glass|Purple|Rain", 1},
      {"music outside its folder", 2, "..\\Music\\Rain", "Glass|Wood|Autumn", 1},
      {"music that is not installed", 2, "Snow", "Glass|Wood|Autumn", 1},
      {"music that is installed", 2, "Rain", "Glass|Wood|Rain", 0},
      {"installed music in another letter case", 2, "RAIN", "Glass|Wood|RAIN", 0},
  };
  for (const Case& c : cases) {
    TStringList l = good;
    l.at(c.line) = c.value;
    SaveScrambledLines(SaveGameWriteName(), sdScramble, l, ScrambleKey);
    FreshGame();
    ClearReportedProblems();
    Reloads().clear();
    ASSERT_TRUE(LoadGame()) << c.what;
    EXPECT_EQ(TileSetName + "|" + BoardName + "|" + MusicName, c.names) << c.what;
    EXPECT_EQ(TileCount, std::stoi(good[5])) << c.what;
    EXPECT_EQ(ReportedProblems().size(), c.reports) << c.what;
    for (const std::string& r : Reloads()) EXPECT_EQ(r.find(c.value), std::string::npos) << c.what << ": " << r;
  }
}

TEST_F(SavedGameTest, AResumedGameComparesWithItsLayoutsTable) {
  ForceDirectories("user/HiScore");
  THiScoreTable t{};
  THiScoreNames n{};
  t[13][2] = 4321;
  n[13][2] = "Kim";
  SaveScrambledLines(HiScoreFileName("Lay"), sdScramble, EncodeHiScores(t, n), ScrambleKey);
  PlaySome();
  SaveGame();
  FreshGame();  // a new game on another layout: its own (empty) table
  // With another layout current, the load has to fetch the table of "Lay" itself; the zero below
  // shows it was not there before.
  LayoutName = "Elsewhere";
  EXPECT_EQ(HiScores[13][2], 0);
  // Taken just before the load, as the snapshot does not include the seed.
  const std::uint32_t seed = RandSeed;
  ASSERT_TRUE(LoadGame());
  EXPECT_EQ(RandSeed, seed) << "reading files never moves the game's random numbers";
  EXPECT_EQ(HiScores[13][2], 4321);
  EXPECT_EQ(HiScoreRecord.InUseHiScoreNames[13][2], "Kim");
}
