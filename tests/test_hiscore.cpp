// High-score files and the end of a game.
#include "platform/FileSys.h"
#include "services/u_Encrypt.h"
#include "tests/test_rules_support.h"

using namespace q;
using qt::RulesTest;

namespace {

// A high-score file with one entry set.
void WriteTable(const std::string& layout, int m, int c, int score, const std::string& name) {
  THiScoreTable s{};
  THiScoreNames n{};
  // Scores are stored in 16 bits, so a value outside 0 to 65535 would wrap here.
  s[m][c] = static_cast<std::uint16_t>(score);
  n[m][c] = name;
  // A marker that tells by its name which layout a file belongs to. It is set last, so a call with
  // m and c both 0 would lose its own name.
  n[0][0] = layout + " first";
  SaveScrambledLines(HiScoreFileName(layout), sdScramble, EncodeHiScores(s, n), ScrambleKey);
}

TStringList ReadLines(const std::string& file) {
  TStringList l;
  LoadScrambledLines(file, sdUnscramble, l, ScrambleKey);
  return l;
}

// Each test starts in a running game on layout "Lay", mode 4, category 1, where Ann holds the
// record with 500. The table is both on disk and in use.
class HiScoreTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    // The key has to be set before WriteTable scrambles a file with it, and the folder has to
    // exist before that file is written.
    ScrambleKey = BuildScrambleKey;
    UserFolder = "user/";
    ForceDirectories("user/HiScore");
    InitGameDefaults();
    GameState = gsPlaying;
    GameClock = 123456;
    PlayerName = "Bob";
    LayoutName = "Lay";
    GameMode = 4;
    ApplyGameMode();
    ShowFreeTiles = true;
    // The category follows from the display options, so this call must come after ShowFreeTiles is
    // set. Without it the game would not compete against Ann's entry.
    UpdateScoreCategory();  // 1
    WriteTable("Lay", 4, 1, 500, "Ann");
    // With true the loaded table also becomes the one that a finished game is compared with. With
    // false only StoredHiScores and HiScoreNames, the shown table, change.
    LoadHiScores("Lay", true);
    // The drawing callbacks only note that they ran, so a test can check which ones GameOver uses
    // and in what order.
    MahJonggView.UpdateFacePanels = [] { Calls().push_back("panels"); };
    MahJonggView.DrawGameOverBoard = [](bool lost) { Calls().push_back(lost ? "lost board" : "won board"); };
    Calls().clear();
  }
  // One list for the whole program, so the callbacks can reach it without a fixture pointer. It
  // outlives each test, which is why SetUp empties it.
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> c;
    return c;
  }
};

}  // namespace

TEST_F(HiScoreTest, FileLinesAndRoundTrip) {
  THiScoreTable s{};
  THiScoreNames n{};
  s[0][1] = 7;
  n[0][1] = "Seven";
  s[17][2] = 65535;
  n[17][2] = "Last";
  n[3][0] = "";
  const TStringList l = EncodeHiScores(s, n);
  ASSERT_EQ(l.size(), 108u);
  EXPECT_EQ(l[2], "7");  // mode 0 with free tiles shown
  EXPECT_EQ(l[3], "Seven");
  EXPECT_EQ(l[106], "65535");
  EXPECT_EQ(l[107], "Last");
  EXPECT_EQ(l[18], "0");
  EXPECT_EQ(l[19], "") << "an empty name keeps its line";
  SaveScrambledLines(HiScoreFileName("Other"), sdScramble, l, ScrambleKey);
  LoadHiScores("Other", false);
  EXPECT_EQ(StoredHiScores, s);
  EXPECT_EQ(HiScoreNames, n);
  EXPECT_EQ(HiScores[4][1], 500) << "not made current";
  EXPECT_EQ(HiScoreRecord.InUseHiScoreNames[4][1], "Ann");
  // A layout without a file after a full table: all empty.
  LoadHiScores("Nothing", false);
  // A layout that has no file yet is an ordinary case: the tables are cleared of what "Other" left
  // in them, and nothing is reported.
  EXPECT_EQ(StoredHiScores, THiScoreTable{});
  EXPECT_EQ(HiScoreNames, THiScoreNames{});
  EXPECT_TRUE(ReportedProblems().empty());
}

TEST_F(HiScoreTest, DamagedEntriesReadAsEmptyAndTheRestIsKept) {
  TStringList good = EncodeHiScores(THiScoreTable{}, THiScoreNames{});
  good[0] = "999";
  good[1] = "Zoe";
  good[106] = "77";
  good[107] = "Last";
  struct Case {
    const char* what;
    TStringList lines;
    int m, c;  // the entry that the damage empties
  };
  // Each case is a fresh copy of the good lines with one line changed. The copy is taken at the
  // call, so the good entries must be filled in before the cases are built.
  auto with = [&](std::size_t i, const std::string& v) {
    TStringList l = good;
    l[i] = v;
    return l;
  };
  const Case cases[] = {
      {"107 lines: the last name is missing", TStringList(good.begin(), good.end() - 1), 17, 2},
      {"a word for a score", with(54, "many"), 9, 0},
      {"above 65535", with(106, "65536"), 17, 2},
      {"negative", with(2, "-1"), 0, 1},
  };
  for (const Case& c : cases) {
    ClearReportedProblems();
    SaveScrambledLines(HiScoreFileName("Bad"), sdScramble, c.lines, ScrambleKey);
    LoadHiScores("Bad", false);
    EXPECT_EQ(StoredHiScores[0][0], 999) << c.what << ": entries that read well are kept";
    EXPECT_EQ(HiScoreNames[0][0], "Zoe") << c.what;
    EXPECT_EQ(StoredHiScores[c.m][c.c], 0) << c.what;
    EXPECT_EQ(HiScoreNames[c.m][c.c], "") << c.what;
    // The last entry holds 77 unless it is the damaged one. It shows that reading goes on behind a
    // bad entry in the middle.
    if (!(c.m == 17 && c.c == 2)) {
      EXPECT_EQ(StoredHiScores[17][2], 77) << c.what;
    }
    EXPECT_EQ(ReportedProblems().size(), 1u) << c.what << ": the file is reported once";
  }
}

TEST_F(HiScoreTest, ARecordInADamagedFileKeepsEveryOtherEntry) {
  TStringList lines = EncodeHiScores(THiScoreTable{}, THiScoreNames{});
  lines[0] = "999";
  lines[1] = "Zoe";
  lines[2 * (3 * 4 + 1)] = "broken";
  SaveScrambledLines(HiScoreFileName("Lay"), sdScramble, lines, ScrambleKey);
  // Lay's table is already in use from SetUp. Going to another layout and back makes it be read
  // again, now from the damaged file.
  LayoutName = "Other";
  UseHiScoresOfCurrentLayout();
  LayoutName = "Lay";
  UseHiScoresOfCurrentLayout();
  // 300 would not beat Ann's 500, but the broken entry reads as 0, so it is a record.
  Score = 300;
  GameOver(false);
  EXPECT_TRUE(NewHighScore);
  const TStringList after = ReadLines(HiScoreFileName("Lay"));
  EXPECT_EQ(after[2 * (3 * 4 + 1)], "300");
  EXPECT_EQ(after[0], "999") << "the other records of the file survive the new one";
  EXPECT_EQ(after[1], "Zoe");
}

TEST_F(HiScoreTest, EqualScoreGivesNoRecord) {
  Score = 500;
  // With the file gone, a write would show as a new file. A score must be higher than the record,
  // not equal, for one to happen.
  std::filesystem::remove("user/HiScore/Lay.hi");
  SelectionState.SelectedTile = 3;
  SelectionState.SecondTile = 4;
  SelectionState.HoverTile = 5;
  GameOver(false);
  EXPECT_EQ(sounds.Played(), std::vector<int>{ssSolved});
  EXPECT_FALSE(NewHighScore);
  EXPECT_EQ(HiScores[4][1], 500);
  EXPECT_FALSE(FileExists(HiScoreFileName("Lay"))) << "no file write";
  EXPECT_EQ(GameState, gsGameOver);
  EXPECT_EQ(GameOverTime, 123456u);
  EXPECT_EQ(SelectionState.SelectedTile, 0);
  EXPECT_EQ(SelectionState.SecondTile, 0);
  EXPECT_EQ(SelectionState.HoverTile, 0u);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"panels", "won board"}));
}

TEST_F(HiScoreTest, OnePointMoreIsARecordInBothTablesAndTheFile) {
  Score = 501;
  GameOver(false);
  EXPECT_EQ(sounds.Played(), std::vector<int>{ssNewHi});
  EXPECT_TRUE(NewHighScore);
  EXPECT_EQ(HiScores[4][1], 501);
  EXPECT_EQ(StoredHiScores[4][1], 501);
  EXPECT_EQ(HiScoreNames[4][1], "Bob");
  const TStringList l = ReadLines(HiScoreFileName("Lay"));
  EXPECT_EQ(l[2 * (3 * 4 + 1)], "501");
  EXPECT_EQ(l[2 * (3 * 4 + 1) + 1], "Bob");
  EXPECT_EQ(l[1], "Lay first") << "the other entries stay";
  EXPECT_EQ(GameState, gsGameOver);
  // Another category does not compete.
  GameState = gsPlaying;
  // Showing partners moves the game to category 2, whose entry is still empty, so 10 points are
  // enough there and the 501 of category 1 stays.
  ShowPartners = true;
  UpdateScoreCategory();
  Score = 10;
  GameOver(false);
  EXPECT_EQ(HiScores[4][2], 10);
  EXPECT_EQ(HiScores[4][1], 501);
}

TEST_F(HiScoreTest, LostGamesNeverRecordAndSilenceIsKept) {
  // This would beat the 500 by far, so only the lost game keeps it out of the table.
  Score = 9000;
  GameOver(true);
  EXPECT_EQ(sounds.Played(), std::vector<int>{ssLost});
  EXPECT_EQ(HiScores[4][1], 500);
  EXPECT_EQ(Calls().back(), "lost board");
  // The low-time warning is stopped; without sound nothing starts or stops.
  PlayGameSound(ssClock);
  // The channel number is kept before the game ends, so that the stop call can be matched to the
  // very channel the warning played on.
  const TChannel clock = ChannelHandles[ssClock];
  sounds.Played();
  GameOver(true);
  EXPECT_NE(std::find(lib.Calls.begin(), lib.Calls.end(), "StopSound " + std::to_string(clock)), lib.Calls.end());
  SoundOn = false;
  // The number of sound library calls must not grow from here on: with sound off, GameOver neither
  // plays its own sound nor stops another.
  const std::size_t calls = lib.Calls.size();
  Score = 600;
  GameOver(false);
  EXPECT_EQ(lib.Calls.size(), calls);
  EXPECT_EQ(HiScores[4][1], 600) << "tables are updated all the same";
}

TEST_F(HiScoreTest, AFailingWriteStillEndsTheGameAndIsRetriedAtExit) {
  // Without its folder the file cannot be written. The record must still reach the table in
  // memory, and the board must still be drawn.
  std::filesystem::remove_all("user/HiScore");
  Score = 700;
  GameOver(false);
  EXPECT_EQ(GameState, gsGameOver);
  EXPECT_EQ(sounds.Played(), std::vector<int>{ssNewHi});
  EXPECT_EQ(Calls(), (std::vector<std::string>{"panels", "won board"}));
  EXPECT_EQ(HiScores[4][1], 700);
  EXPECT_EQ(ReportedProblems().size(), 1u);
  // Once the folder is back, the save at exit writes the table from memory, with no further game
  // needed.
  ForceDirectories("user/HiScore");
  SaveUnsavedHiScores();
  EXPECT_EQ(ReadLines(HiScoreFileName("Lay"))[2 * (3 * 4 + 1)], "700");
}

TEST_F(HiScoreTest, AnUnwrittenRecordSurvivesAnotherLayoutAndIsWrittenAtExit) {
  std::filesystem::remove_all("user/HiScore");
  Score = 700;
  GameOver(false);  // cannot be written
  ASSERT_EQ(HiScores[4][1], 700);
  // A game on another layout: the retry fails again, the record must stay.
  LayoutName = "B";
  // The table in use changes to B's, so Lay's 700 now survives only in the store of unwritten
  // tables.
  UseHiScoresOfCurrentLayout();
  EXPECT_EQ(HiScores[4][1], 0) << "B's own table is in use";
  // The menu showing "Lay" shows the record that waits to be written.
  LoadHiScores("Lay", false);
  // No file exists for "Lay" at this point, so the 700 can only come from the unwritten table,
  // which goes before the file.
  EXPECT_EQ(StoredHiScores[4][1], 700);
  // Back on "Lay" before anything could be written: the record is still the table.
  LayoutName = "Lay";
  UseHiScoresOfCurrentLayout();
  EXPECT_EQ(HiScores[4][1], 700);
  // 650 would be a record against the absent file, which reads as all zeros. It is none against
  // the 700 that waits.
  Score = 650;
  GameOver(false);
  EXPECT_FALSE(NewHighScore) << "compared against the unwritten 700";
  // Leaving "Lay" again means that the save at exit has to write a table which is not the one in
  // use.
  LayoutName = "B";
  UseHiScoresOfCurrentLayout();
  // Exit: the folder can be written again.
  ForceDirectories("user/HiScore");
  SaveUnsavedHiScores();
  EXPECT_EQ(ReadLines(HiScoreFileName("Lay"))[2 * (3 * 4 + 1)], "700");
  // A table leaves the store once its write has succeeded.
  EXPECT_TRUE(HiScoreRecord.Unwritten.empty());
}

TEST_F(HiScoreTest, ReloadingTheLayoutInUseKeepsItsUnwrittenRecord) {
  std::filesystem::remove_all("user/HiScore");
  Score = 700;
  GameOver(false);
  // Reading only the file would give an empty table here and lose the 700, because the folder is
  // gone.
  LoadHiScores("Lay", true);
  EXPECT_EQ(HiScores[4][1], 700);
  EXPECT_EQ(StoredHiScores[4][1], 700);
  ForceDirectories("user/HiScore");
  SaveUnsavedHiScores();
  EXPECT_EQ(ReadLines(HiScoreFileName("Lay"))[2 * (3 * 4 + 1)], "700");
}

TEST_F(HiScoreTest, TheTableInUseIsAlwaysTheCurrentLayouts) {
  WriteTable("B", 4, 1, 100, "Bee");
  // The menu shows layout B's table while the game on "Lay" goes on.
  LoadHiScores("B", false);
  Score = 400;  // below Lay's 500, above B's 100
  GameOver(false);
  EXPECT_FALSE(NewHighScore);
  EXPECT_EQ(StoredHiScores[4][1], 100);
  // Now a game on B, started from the menu: B's own table is compared and written.
  LayoutName = "B";
  // Only LayoutName has changed and no table was loaded for it, so GameOver itself must switch to
  // B's table before it compares.
  Score = 150;
  GameOver(false);
  EXPECT_TRUE(NewHighScore);
  const TStringList b = ReadLines(HiScoreFileName("B"));
  EXPECT_EQ(b[2 * (3 * 4 + 1)], "150");
  EXPECT_EQ(b[1], "B first") << "B's names, not those of another layout";
  EXPECT_EQ(StoredHiScores[4][1], 150) << "the shown table is B's: it follows";
  // Lay's file keeps 500: the 400 was no record, and the 150 went to B's file.
  EXPECT_EQ(ReadLines(HiScoreFileName("Lay"))[2 * (3 * 4 + 1)], "500");
  // Back on "Lay" with the menu showing B: Lay's file gets Lay's names.
  LayoutName = "Lay";
  Score = 800;
  GameOver(false);
  const TStringList lay = ReadLines(HiScoreFileName("Lay"));
  EXPECT_EQ(lay[2 * (3 * 4 + 1)], "800");
  EXPECT_EQ(lay[1], "Lay first");
  // The shown table is still B's, so Lay's new 800 must not appear in it.
  EXPECT_EQ(StoredHiScores[4][1], 150);
}
