// The settings files: the round trip through the real scrambler, the writer's
// rules, the reader's conversions and damaged or foreign files as a table.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/u_MahJongg.h"
#include "menus/u_Global.h"
#include "menus/u_GlobalState.h"
#include "platform/Errors.h"
#include "platform/FileSys.h"
#include "platform/Report.h"
#include "services/u_Encrypt.h"
#include "tests/TestSupport.h"

namespace {

using namespace q;

// A scratch data folder (the current folder) with a per-user folder inside
// it, and the values the main form's creation has in force before the
// settings are read.
class Settings : public ::testing::Test {
 protected:
  // The settings live in process-wide globals, so both resets and the clearing of reports come
  // first; a value or report left by an earlier test would change the results. dir_ already exists
  // here, because the fixture is constructed before SetUp runs.
  void SetUp() override {
    ResetGlobalState();
    ResetMahJonggState();
    ClearReportedProblems();
    // Names are appended to UserFolder by plain concatenation, so it must end with a slash. The
    // folder is created as well, since the writers raise EFCreateError when it is missing.
    UserFolder = (dir_.Path() / "user").string() + "/";
    std::filesystem::create_directories(dir_.Path() / "user");
    InitGameDefaults();
    // These stand in for the main form's values and are set after InitGameDefaults. The damage
    // tables rely on them: a file that breaks off early must leave volume 153, cursor mode 1,
    // language 0 and full screen on.
    CursorMode = 1;
    MusicVolume = 153;
    Language = 0;
    Fullscreen = true;
  }
  void TearDown() override {
    ResetGlobalState();
    ResetMahJonggState();
    ClearReportedProblems();
  }
  // Reads the stored lines directly, past the config readers, so a test can tell what the writer
  // stored from what the reader makes of it. The name is relative to UserFolder.
  static TStringList ReadBack(const std::string& name) {
    TStringList l;
    LoadScrambledLines(UserFolder + name, sdUnscramble, l, ScrambleKey);
    return l;
  }
  // Stores lines under the path and key the readers use. They unscramble correctly, so a report
  // after reading comes from the lines themselves and not from a wrong key.
  static void WriteLines(const std::string& name, const TStringList& lines) {
    SaveScrambledLines(UserFolder + name, sdScramble, lines, ScrambleKey);
  }
  qt::TScratchDir dir_;
};

// ---------------------------------------------------------------- FIRSTINT.CFG

TEST_F(Settings, FirstIntRoundTrip) {
  // Goes through the four combinations of language and full screen. True is stored as "-1" and
  // false as "0".
  for (int lang = 0; lang <= 1; ++lang)
    for (bool full : {false, true}) {
      Language = static_cast<std::uint8_t>(lang);
      Fullscreen = full;
      WriteFirstIntConfig();
      EXPECT_EQ(ReadBack(FirstIntConfigName), (TStringList{std::to_string(lang), full ? "-1" : "0"}));
      // Both values are set to something the file does not hold, so a reader that changed nothing
      // would fail. For language 0 without full screen, 7 and true must become 0 and false.
      Language = 7;
      Fullscreen = !full;
      ReadFirstIntConfig();
      EXPECT_EQ(Language, lang);
      EXPECT_EQ(Fullscreen, full);
    }
  EXPECT_TRUE(ReportedProblems().empty());
}

TEST_F(Settings, FirstIntIsStoredScrambledUnderItsFullPath) {
  Language = 1;
  Fullscreen = false;
  WriteFirstIntConfig();
  // Scrambling keeps the length, so two one-character lines with CR LF give six bytes. The size is
  // asserted first, then the content must differ from the plain text.
  const auto raw = qt::ReadRaw(UserFolder + FirstIntConfigName);
  ASSERT_EQ(raw.size(), 6u);  // "1\r\n0\r\n"
  EXPECT_NE(std::string(raw.begin(), raw.end()), "1\r\n0\r\n");
  // Read under another name (another key), the file is no use.
  std::filesystem::copy_file(UserFolder + FirstIntConfigName, UserFolder + "OTHER.CFG");
  // The bytes are the same as before, but the key is made from ScrambleKey together with the full
  // path. A copied or renamed settings file therefore does not unscramble into its lines.
  TStringList l;
  LoadScrambledLines(UserFolder + "OTHER.CFG", sdUnscramble, l, ScrambleKey);
  EXPECT_NE(l, (TStringList{"1", "0"}));
}

// Language and Fullscreen are the values expected after reading, which for a damaged file may be
// the defaults. Damaged tells whether one report is expected or none.
struct TFirstIntCase {
  const char* Title;
  TStringList Lines;
  int Language;
  bool Fullscreen;
  bool Damaged;
};

// Settings is already a gtest Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class FirstIntDamage : public Settings, public ::testing::WithParamInterface<TFirstIntCase> {};

// Reading stops at the first bad line. With {"de", "0"} the second line is good but is not taken,
// so Fullscreen stays true; with {"1", "yes"} the language 1 is kept and only Fullscreen stays at
// its default.
TEST_P(FirstIntDamage, KeepsWhatWasReadAndReportsOnce) {
  const TFirstIntCase& c = GetParam();
  WriteLines(FirstIntConfigName, c.Lines);
  ReadFirstIntConfig();
  EXPECT_EQ(Language, c.Language) << c.Title;
  EXPECT_EQ(Fullscreen, c.Fullscreen) << c.Title;
  EXPECT_EQ(ReportedProblems().size(), c.Damaged ? 1u : 0u) << c.Title;
}

// Defaults in force: Language 0, Fullscreen true.
INSTANTIATE_TEST_SUITE_P(
    Table, FirstIntDamage,
    ::testing::Values(TFirstIntCase{"good", {"1", "0"}, 1, false, false},
                      TFirstIntCase{"words", {"0", "False"}, 0, false, false},
                      TFirstIntCase{"extra lines are ignored", {"1", "-1", "junk"}, 1, true, false},
                      TFirstIntCase{"empty file", {}, 0, true, true},
                      TFirstIntCase{"one line", {"1"}, 1, true, true},
                      TFirstIntCase{"language not a number", {"de", "0"}, 0, true, true},
                      TFirstIntCase{"language 2", {"2", "0"}, 0, true, true},
                      TFirstIntCase{"language 255", {"255", "0"}, 0, true, true},
                      TFirstIntCase{"language negative", {"-1", "0"}, 0, true, true},
                      TFirstIntCase{"bad truth value", {"1", "yes"}, 1, true, true},
                      TFirstIntCase{"empty truth value", {"1", ""}, 1, true, true}),
    [](const ::testing::TestParamInfo<TFirstIntCase>& i) { return "Case" + std::to_string(i.index); });

TEST_F(Settings, FirstIntForeignFileIsReportedOnce) {
  // Another program's file: the right name, another key.
  const TStringList lines{"1", "0"};
  // The path is the right one and only the key differs, so the lines read back are garbage. That
  // must count as one damaged file, not as one report per bad line.
  SaveScrambledLines(UserFolder + FirstIntConfigName, sdScramble, lines, ScrambleKey ^ 0x5A5A5A5A);
  ReadFirstIntConfig();
  EXPECT_EQ(ReportedProblems().size(), 1u);
  EXPECT_EQ(Language, 0);
  EXPECT_TRUE(Fullscreen);
  // The next exit writes a good file.
  WriteFirstIntConfig();
  // The report of the first read is still held, so it has to be cleared before the good file can
  // be shown to read without one.
  ClearReportedProblems();
  ReadFirstIntConfig();
  EXPECT_TRUE(ReportedProblems().empty());
}

TEST_F(Settings, FirstIntUnreadableKeepsTheDefaults) {
  // The name exists but cannot be opened as a file. This reader reports that once and leaves the
  // values in force alone.
  std::filesystem::create_directories(UserFolder + FirstIntConfigName);  // a folder, not a file
  ReadFirstIntConfig();
  EXPECT_EQ(ReportedProblems().size(), 1u);
  EXPECT_EQ(Language, 0);
  EXPECT_TRUE(Fullscreen);
}

// ---------------------------------------------------------------- GAME.CFG

void SetNonDefaults() {
  // Each value here differs from the one the fixture sets up, so a setting lost in saving or
  // loading shows up as its default. The name, for example, is empty by default, and
  // HoverHighlight is on.
  TileSetName = "Jade";
  LayoutName = "Fortress";
  BoardName = "Night";
  MusicName = "Lanterns";
  PlayerName = "Anna";
  ShowFreeTiles = true;
  ShowPartners = true;
  GameMode = 14;
  CursorMode = 0;
  MusicVolume = 200;
  EffectsReduced = true;
  EffectsOff = true;
  TileStyle = 2;
  HoverHighlight = false;
}

TEST_F(Settings, GameConfigRoundTripThroughTheScrambler) {
  SetNonDefaults();
  SaveGameConfig();
  const TStringList written = ReadBack(GameConfigName);
  EXPECT_EQ(written, (TStringList{"Jade", "Fortress", "Night", "Lanterns", "Anna", "-1", "Platzhalter", "-1", "14",
                                  "0", "200", "-1", "-1", "2", "0"}));
  const auto raw = qt::ReadRaw(UserFolder + GameConfigName);
  EXPECT_EQ(std::string(raw.begin(), raw.end()).find("Fortress"), std::string::npos) << "stored plain";

  // The starting values are put back before loading; otherwise the checks below would pass on what
  // SetNonDefaults left in memory.
  ResetMahJonggState();
  InitGameDefaults();
  CursorMode = 1;
  MusicVolume = 153;
  EffectsReduced = EffectsOff = false;
  LoadGameConfig();
  EXPECT_TRUE(ReportedProblems().empty());
  EXPECT_EQ(TileSetName, "Jade");
  EXPECT_EQ(LayoutName, "Fortress");
  EXPECT_EQ(BoardName, "Night");
  EXPECT_EQ(MusicName, "Lanterns");
  EXPECT_EQ(PlayerName, "Anna");
  EXPECT_TRUE(ShowFreeTiles);
  EXPECT_TRUE(ShowPartners);
  EXPECT_EQ(GameMode, 14);
  EXPECT_EQ(CursorMode, 0);
  EXPECT_EQ(MusicVolume, 200);
  EXPECT_TRUE(EffectsReduced);
  EXPECT_TRUE(EffectsOff);
  EXPECT_EQ(TileStyle, 2);
  EXPECT_FALSE(HoverHighlight);
  // The mode's parameters follow the mode read: 14 is level 2, timed, sum of ten.
  EXPECT_EQ(Level, 2);
  // By the rule checked in EveryModeUpTo17IsTaken, 14 % 3 = 2 gives the level and 14 >= 9 turns on
  // the sum of ten. A time bonus other than 0 shows that the mode is timed.
  EXPECT_NE(TimeBonus[0], 0);
  EXPECT_TRUE(SumOfTen);
  EXPECT_FALSE(HiddenFaces);
  // The layout's best scores are the ones in use.
  EXPECT_EQ(HiScoreRecord.InUseHiScoreLayout, "Fortress");
  EXPECT_TRUE(HiScoreRecord.InUseHiScoresRead);
}

TEST_F(Settings, BlankPlayerNameIsWrittenAsJohnDoe) {
  // The last case holds nothing but control characters, which TrimName removes like blanks, so it
  // counts as empty too. Saving also puts the substitute into PlayerName itself, unlike the
  // trimming of a name that has other characters.
  for (const char* blank : {"", "   ", " \t ", "\x01\x02"}) {
    PlayerName = blank;
    SaveGameConfig();
    EXPECT_EQ(ReadBack(GameConfigName)[4], "John Doe") << "name '" << blank << "'";
    EXPECT_EQ(PlayerName, "John Doe");
  }
}

TEST_F(Settings, SurroundingBlanksAreNotWrittenButReadBackUnchanged) {
  PlayerName = "  Jörg M. \t";
  SaveGameConfig();
  EXPECT_EQ(ReadBack(GameConfigName)[4], "Jörg M.");
  EXPECT_EQ(PlayerName, "  Jörg M. \t");  // the held name is not changed
  TStringList l = EncodeGameConfig();
  l[4] = "  Anna  ";
  WriteLines(GameConfigName, l);
  LoadGameConfig();
  EXPECT_EQ(PlayerName, "  Anna  ");
}

TEST_F(Settings, TruthValuesAsHandEdited) {
  // A number other than 0, such as 2, reads as true, and the words are taken in upper or lower
  // case. Texts like "yes" or "2.5" are damage instead, as the table further down shows.
  struct {
    const char* Text;
    bool Want;
  } cases[] = {{"-1", true}, {"True", true}, {"true", true}, {"TRUE", true}, {"1", true},
               {"2", true},  {"0", false},   {"False", false}, {"false", false}};
  for (const auto& c : cases) {
    TStringList l = EncodeGameConfig();
    l[7] = c.Text;
    WriteLines(GameConfigName, l);
    // Starts from the opposite value, so a line that was skipped or refused would fail the check.
    ShowPartners = !c.Want;
    LoadGameConfig();
    EXPECT_EQ(ShowPartners, c.Want) << c.Text;
  }
  EXPECT_TRUE(ReportedProblems().empty());
}

TEST_F(Settings, LineSixIsNeverRead) {
  for (const char* six : {"", "Platzhalter", "garbage", "\x01"}) {
    TStringList l = EncodeGameConfig();
    l[6] = six;
    WriteLines(GameConfigName, l);
    LoadGameConfig();
  }
  EXPECT_TRUE(ReportedProblems().empty());
}

TEST_F(Settings, LongAssetNamesAreCutTo255) {
  TStringList l = EncodeGameConfig();
  for (int i = 0; i <= 4; ++i) l[static_cast<std::size_t>(i)] = std::string(300, static_cast<char>('a' + i));
  WriteLines(GameConfigName, l);
  LoadGameConfig();
  EXPECT_EQ(TileSetName, std::string(255, 'a'));
  EXPECT_EQ(LayoutName, std::string(255, 'b'));
  EXPECT_EQ(BoardName, std::string(255, 'c'));
  EXPECT_EQ(MusicName, std::string(255, 'd'));
  EXPECT_EQ(PlayerName, std::string(255, 'e'));
}

struct TCursorCase {
  int Version, Bits, Stored, Want;
};

TEST_F(Settings, SecondCursorNeedsClass6And16Bits) {
  // A stored 2 survives only when both limits are met: class 6 with 16 bits keeps it, while class
  // 6 with 15 bits or class 5 with 32 bits falls back to 1. Stored 0 and 1 are taken whatever the
  // system.
  const TCursorCase cases[] = {{-1, 32, 2, 1}, {5, 32, 2, 1}, {6, 15, 2, 1}, {6, 16, 2, 2}, {7, 32, 2, 2},
                               {-1, 32, 1, 1}, {-1, 32, 0, 0}, {6, 8, 0, 0}};
  for (const auto& c : cases) {
    WinVersionCode = static_cast<std::int8_t>(c.Version);
    ColorBits = static_cast<std::uint16_t>(c.Bits);
    TStringList l = EncodeGameConfig();
    l[9] = std::to_string(c.Stored);
    WriteLines(GameConfigName, l);
    LoadGameConfig();
    EXPECT_EQ(CursorMode, c.Want) << "class " << c.Version << ", " << c.Bits << " bits, stored " << c.Stored;
  }
}

TEST_F(Settings, WithoutTheFilePartnerAidFollowsTheMarker) {
  LoadGameConfig();
  EXPECT_FALSE(ShowPartners);
  EXPECT_FALSE(ShowFreeTiles);
  EXPECT_EQ(HiScoreRecord.InUseHiScoreLayout, "Traditional");
  // The marker is an empty file in the current folder, so its presence alone counts. It turns on
  // ShowPartners and leaves ShowFreeTiles as it is.
  qt::WriteRaw("Menu/SP.TXT", {});
  LoadGameConfig();
  EXPECT_TRUE(ShowPartners);
  EXPECT_FALSE(ShowFreeTiles);
  // With a settings file the marker changes nothing.
  ShowPartners = false;
  SaveGameConfig();
  LoadGameConfig();
  EXPECT_FALSE(ShowPartners);
  EXPECT_TRUE(ReportedProblems().empty());
}

TEST_F(Settings, WithoutTheFileTheValuesInForceStay) {
  SetNonDefaults();
  // Loading does not first go back to defaults: with no file, the values already in memory stay,
  // even when they are not the starting ones.
  LoadGameConfig();
  EXPECT_EQ(TileSetName, "Jade");
  EXPECT_EQ(GameMode, 14);
  EXPECT_EQ(MusicVolume, 200);
}

TEST_F(Settings, AWriteThatFailsRaises) {
  // The parent folder does not exist and the writers do not create it. The failure reaches the
  // caller as an exception, whereas damage found in reading is only reported.
  UserFolder = (dir_.Path() / "no-such-folder" / "deeper").string() + "/";
  EXPECT_THROW(SaveGameConfig(), EFCreateError);
  EXPECT_THROW(WriteFirstIntConfig(), EFCreateError);
}

// A damaged GAME.CFG: the lines before the damage are taken, the rest keep
// the values in force, one report, and the next save writes a good file.

const TStringList GoodLines{"Jade", "Fortress", "Night", "Lanterns", "Anna", "-1", "Platzhalter", "-1",
                            "5",    "1",        "200",   "-1",       "-1",   "1",  "0"};

// FirstBadLine counts from 0 and is the line at which reading stops. The value 15 is one past the
// last line, so the checks of the form k > line all hold for a good file.
struct TDamageCase {
  const char* Title;
  TStringList Lines;
  int FirstBadLine;  // 15: the file is good
};

TDamageCase Truncated(int n) {
  TStringList l(GoodLines.begin(), GoodLines.begin() + n);
  return {"truncated", l, n == 6 ? 7 : n};
}

TDamageCase Replaced(const char* title, int line, const std::string& value) {
  TStringList l = GoodLines;
  l[static_cast<std::size_t>(line)] = value;
  return {title, l, line};
}

class GameConfigDamage : public Settings, public ::testing::WithParamInterface<TDamageCase> {};

TEST_P(GameConfigDamage, KeepsWhatWasReadBeforeTheDamage) {
  const TDamageCase& c = GetParam();
  WriteLines(GameConfigName, c.Lines);
  LoadGameConfig();
  const int k = c.FirstBadLine;
  SCOPED_TRACE(std::string(c.Title) + ", first bad line " + std::to_string(k));
  EXPECT_EQ(ReportedProblems().size(), k < 15 ? 1u : 0u);
  if (k < 15 && !ReportedProblems().empty()) {
    // Lines are counted from 1.
    EXPECT_NE(ReportedProblems()[0].find("line " + std::to_string(k + 1) + ":"), std::string::npos)
        << ReportedProblems()[0];
    // A file cut short says how many lines it has, in the singular for one.
    if (c.Lines.size() <= static_cast<std::size_t>(k)) {
      const std::string has = "(the file has " + std::to_string(c.Lines.size()) +
                              (c.Lines.size() == 1 ? " line)" : " lines)");
      EXPECT_NE(ReportedProblems()[0].find(has), std::string::npos) << ReportedProblems()[0];
    }
  }
  EXPECT_EQ(TileSetName, k > 0 ? "Jade" : "MahJongg");
  EXPECT_EQ(LayoutName, k > 1 ? "Fortress" : "Traditional");
  EXPECT_EQ(BoardName, k > 2 ? "Night" : "Purple");
  EXPECT_EQ(MusicName, k > 3 ? "Lanterns" : "Autumn");
  EXPECT_EQ(PlayerName, k > 4 ? "Anna" : "");
  EXPECT_EQ(ShowFreeTiles, k > 5);
  EXPECT_EQ(ShowPartners, k > 7);
  EXPECT_EQ(GameMode, k > 8 ? 5 : 0);
  EXPECT_EQ(Level, k > 8 ? 2 : 0);  // the mode's parameters follow what was read
  EXPECT_EQ(CursorMode, 1);         // 1 in the file and as the default
  EXPECT_EQ(MusicVolume, k > 10 ? 200 : 153);
  EXPECT_EQ(EffectsReduced, k > 11);
  EXPECT_EQ(EffectsOff, k > 12);
  EXPECT_EQ(TileStyle, k > 13 ? 1 : 0);
  EXPECT_EQ(HoverHighlight, k <= 14);
  // The high scores of the layout in force are in use, damage or not.
  EXPECT_EQ(HiScoreRecord.InUseHiScoreLayout, LayoutName);

  // The next exit writes a good file.
  SaveGameConfig();
  ClearReportedProblems();
  LoadGameConfig();
  EXPECT_TRUE(ReportedProblems().empty());
  EXPECT_EQ(ReadBack(GameConfigName).size(), 15u);
}

// The refused numbers lie just past the limits: mode 18, cursor mode 3, volume 256 and tile style
// 3. Cases are named by index, because the titles contain blanks and gtest allows only letters and
// digits in a test name.
INSTANTIATE_TEST_SUITE_P(
    Table, GameConfigDamage,
    ::testing::Values(
        TDamageCase{"good", GoodLines, 15}, Truncated(0), Truncated(1), Truncated(4), Truncated(5), Truncated(6),
        Truncated(7), Truncated(8), Truncated(10), Truncated(14), Replaced("empty tile set name", 0, ""),
        Replaced("control character in a name", 2, "Ni\x01ght"), Replaced("tab in the player name", 4, "An\tna"),
        Replaced("escape in the music name", 3, "Lan\x1b[2Jterns"), Replaced("bad truth value", 5, "yes"),
        Replaced("empty truth value", 7, ""), Replaced("mode 18 refused", 8, "18"),
        Replaced("mode 255 refused", 8, "255"), Replaced("negative mode", 8, "-1"),
        Replaced("mode not a number", 8, "five"), Replaced("cursor mode 3", 9, "3"),
        Replaced("volume 256", 10, "256"), Replaced("volume in words", 10, "loud"),
        Replaced("volume beyond 32 bits", 10, "99999999999"), Replaced("effects", 11, "maybe"),
        Replaced("effects off", 12, "2.5"), Replaced("tile style 3", 13, "3"),
        Replaced("hover highlight", 14, "on")),
    [](const ::testing::TestParamInfo<TDamageCase>& i) { return "Case" + std::to_string(i.index); });

TEST_F(Settings, EveryModeUpTo17IsTaken) {
  // The mode number packs several choices: the level is m % 3, and from 9 on the sum of ten
  // applies. Mode 13, for example, is level 1 with the sum of ten.
  for (int m = 0; m <= 17; ++m) {
    TStringList l = GoodLines;
    l[8] = std::to_string(m);
    WriteLines(GameConfigName, l);
    LoadGameConfig();
    EXPECT_EQ(GameMode, m);
    EXPECT_EQ(Level, m % 3);
    EXPECT_EQ(SumOfTen, m >= 9);
  }
  EXPECT_TRUE(ReportedProblems().empty());
}

TEST_F(Settings, GameConfigOfAnotherKeyIsReportedOnce) {
  // Good lines at the right path, stored with a different base key, so what the reader unscrambles
  // is garbage.
  SaveScrambledLines(UserFolder + GameConfigName, sdScramble, GoodLines, ScrambleKey + 12345);
  LoadGameConfig();
  EXPECT_EQ(ReportedProblems().size(), 1u);
  SaveGameConfig();
  ClearReportedProblems();
  LoadGameConfig();
  EXPECT_TRUE(ReportedProblems().empty());
}

TEST_F(Settings, GameConfigWithAByteZeroEndsThere) {
  // A byte 0 ends the text: what stands after it is not read.
  std::string text;
  for (std::size_t i = 0; i < GoodLines.size(); ++i) text += GoodLines[i] + (i == 8 ? std::string(1, '\0') : "") + "\r\n";
  TMemoryStream s(std::vector<std::uint8_t>(text.begin(), text.end()));
  // Does by hand what SaveScrambledLines does, with the key made from the same full path.
  // ScrambleStream works in place, so s.Bytes holds the scrambled bytes to write.
  ScrambleStream(s, sdScramble, FileScrambleKey(UserFolder + GameConfigName, ScrambleKey));
  WriteFileAtomic(UserFolder + GameConfigName, s.Bytes);
  LoadGameConfig();
  EXPECT_EQ(ReportedProblems().size(), 1u);
  EXPECT_EQ(GameMode, 5);
  EXPECT_EQ(CursorMode, 1);
  EXPECT_EQ(MusicVolume, 153);
}

TEST_F(Settings, GameConfigThatCannotBeReadKeepsTheDefaults) {
  // The inner folder makes GAME.CFG itself a folder. The high scores of the default layout must
  // still come into use.
  std::filesystem::create_directories(UserFolder + "GAME.CFG/inner");
  // A folder is not a settings file: as if there were none.
  LoadGameConfig();
  EXPECT_EQ(TileSetName, "MahJongg");
  EXPECT_EQ(HiScoreRecord.InUseHiScoreLayout, "Traditional");
}

// Blanks and control characters go from both ends, while a blank inside the name stays.
TEST(TrimNameRule, BlanksAndControlCharacters) {
  EXPECT_EQ(TrimName(""), "");
  EXPECT_EQ(TrimName("  "), "");
  EXPECT_EQ(TrimName(" a b "), "a b");
  EXPECT_EQ(TrimName("\t\r\nAnna\x01"), "Anna");
  EXPECT_EQ(TrimName("\xE4rger "), "\xE4rger");  // bytes above 127 are letters
  // 0xA0 is the no-break space in Windows-1252, yet it is kept, because bytes above 127 are not
  // trimmed.
  EXPECT_EQ(TrimName("\xA0x\xA0"), "\xA0x\xA0");
}

}  // namespace
