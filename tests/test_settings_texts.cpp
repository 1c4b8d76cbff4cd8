// The language texts (the fallbacks, and the shipped sets in both languages)
// and the asset name lists.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "menus/u_Global.h"
#include "menus/u_GlobalState.h"
#include "platform/Errors.h"
#include "platform/FileSys.h"
#include "platform/Report.h"
#include "tests/TestSupport.h"

namespace {

using namespace q;

// The braces build the vector from the iterator range, so the bytes are copied unchanged, with no
// terminating zero added.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class LanguageTexts : public ::testing::Test {
 protected:
  // After the reset Language is 0; tests that do not set it rely on that and read GAME0.txt or the
  // fallback.
  void SetUp() override { ResetGlobalState(); }
  void TearDown() override { ResetGlobalState(); }
  qt::TScratchDir dir_;
};

TEST_F(LanguageTexts, OwnLanguageFileFirstThenTheFallback) {
  // The flag of LoadLanguageTexts picks the set, false for GAME and true for SPLASH. Each set has
  // its own fallback, so all four files differ in content and a mix-up would show.
  qt::WriteScrambled("Langs\\GAME1.txt", Bytes("eins\r\nzwei\r\n"));
  qt::WriteScrambled("Langs\\GAME.txt", Bytes("fallback\r\n"));
  qt::WriteScrambled("Langs\\SPLASH1.txt", Bytes("s-eins\r\ns-zwei\r\n"));
  qt::WriteScrambled("Langs\\SPLASH.txt", Bytes("s-fallback\r\ns-2\r\n"));
  Language = 1;
  LoadLanguageTexts(false);
  EXPECT_EQ(Texts, (TStringList{"eins", "zwei"}));
  LoadLanguageTexts(true);
  EXPECT_EQ(Texts, (TStringList{"s-eins", "s-zwei"}));
  Language = 0;  // no GAME0.txt: the fallback
  LoadLanguageTexts(false);
  EXPECT_EQ(Texts, (TStringList{"fallback"}));
  LoadLanguageTexts(true);
  EXPECT_EQ(Texts, (TStringList{"s-fallback", "s-2"}));
  // The file is looked up at each load. Once GAME1.txt is gone, language 1 gets the fallback
  // although its own texts were loaded before.
  std::filesystem::remove("Langs/GAME1.txt");
  Language = 1;
  LoadLanguageTexts(false);
  EXPECT_EQ(Texts, (TStringList{"fallback"}));
}

TEST_F(LanguageTexts, FileNamesInAnotherCaseAreFound) {
  // Folder, name and extension are all spelled differently from Langs\GAME1.txt, and the lines
  // must still unscramble correctly.
  qt::WriteScrambled("LANGS\\game1.TXT", Bytes("eins\r\n"));
  Language = 1;
  LoadLanguageTexts(false);
  EXPECT_EQ(Texts, (TStringList{"eins"}));
}

TEST_F(LanguageTexts, ASecondLoadReplacesTheLines) {
  qt::WriteScrambled("Langs\\GAME0.txt", Bytes("a\r\nb\r\nc\r\n"));
  // If the second load appended, there would be six lines and not three.
  LoadLanguageTexts(false);
  LoadLanguageTexts(false);
  EXPECT_EQ(Texts.size(), 3u);
}

TEST_F(LanguageTexts, BothFilesMissingRaisesAndLeavesNoTexts) {
  // Old lines are put in first to show that a failed load does not leave them behind. They are set
  // again for the splash set, since the first failure has emptied the list.
  Texts = {"old"};
  EXPECT_THROW(LoadLanguageTexts(false), EFOpenError);
  EXPECT_TRUE(Texts.empty());
  Texts = {"old"};
  EXPECT_THROW(LoadLanguageTexts(true), EFOpenError);
  EXPECT_TRUE(Texts.empty());
}

TEST_F(LanguageTexts, ALanguageBeyondTheShippedOnesFallsBack) {
  qt::WriteScrambled("Langs\\GAME.txt", Bytes("fallback\r\n"));
  Language = 7;
  LoadLanguageTexts(false);
  EXPECT_EQ(Texts, (TStringList{"fallback"}));
  // The name returned is that of the file chosen, so with no GAME7.txt it is already the
  // fallback's name.
  EXPECT_EQ(LanguageTextFile(false, 7), "Langs\\GAME.txt");
}

// ---------------------------------------------------------------- shipped texts

// What the game reads of its texts, written down independently of the
// builder: the number of lines of the game set, the lines that are read
// (none of them may be empty), and the prefixes a value follows directly
// (each ends with one blank).
constexpr std::size_t GameLineCount = 33;
const std::set<int> ReadLines{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                              17, 18, 19, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32};
// A subset of ReadLines. The blank at the end separates the text from the value put after it;
// lines outside this set must not end with one.
const std::set<int> PrefixLines{1, 2, 3, 4, 5, 6, 7, 8, 24};

// The parameter is the language number. The tests read the built data folder and not a scratch
// folder, so they must not write there.
class ShippedTexts : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ResetGlobalState();
    data_ = QUILLORY_DATA_DIR;
    // GTEST_SKIP leaves SetUp at once, before previous_ is set, and the test body does not run.
    if (!std::filesystem::exists(data_ / "FILELIST.TXT")) GTEST_SKIP() << "no data folder built";
    previous_ = std::filesystem::current_path();
    // The loader uses paths relative to the current folder, so the data folder has to become the
    // current one. The old one is saved just before.
    std::filesystem::current_path(data_);
  }
  void TearDown() override {
    // TearDown also runs after a skip. previous_ is then empty and there is no folder to go back
    // to.
    if (!previous_.empty()) std::filesystem::current_path(previous_);
    ResetGlobalState();
  }
  std::filesystem::path data_, previous_;
};

TEST_P(ShippedTexts, GameSetHasEveryLineTheGameReads) {
  Language = static_cast<std::uint8_t>(GetParam());
  EXPECT_EQ(LanguageTextFile(false, Language), "Langs\\GAME" + std::to_string(Language) + ".txt");
  LoadLanguageTexts(false);
  // An assertion, because the loop below indexes Texts up to this count.
  ASSERT_EQ(Texts.size(), GameLineCount);
  for (int i = 0; i < static_cast<int>(GameLineCount); ++i) {
    const std::string& t = Texts[static_cast<std::size_t>(i)];
    if (ReadLines.count(i)) {
      EXPECT_FALSE(t.empty()) << "line " << i;
    }
    if (PrefixLines.count(i)) {
      // The length is asserted before t[t.size() - 2] is read. Together the two checks demand
      // exactly one blank at the end, after at least one other character.
      ASSERT_GE(t.size(), 2u) << "line " << i;
      EXPECT_EQ(t.back(), ' ') << "line " << i << " '" << t << "'";
      EXPECT_NE(t[t.size() - 2], ' ') << "line " << i << " '" << t << "'";
    } else if (!t.empty()) {
      EXPECT_NE(t.back(), ' ') << "line " << i << " '" << t << "'";
    }
    if (!t.empty()) {
      EXPECT_NE(t.front(), ' ') << "line " << i;
    }
    // Windows-1252: no UTF-8 lead bytes of Latin letters, no control bytes.
    for (char c : t) {
      // char may be signed, and 0xE4 would then be negative and fail the check against 32. An "ä"
      // saved as UTF-8 would show up as 0xC3 0xA4.
      const auto b = static_cast<unsigned char>(c);
      EXPECT_FALSE(b == 0xC3 || b == 0xC2) << "line " << i << " looks like UTF-8";
      EXPECT_GE(b, 32) << "line " << i;
    }
  }
}

TEST_P(ShippedTexts, SplashSetHasTheInstallationMessage) {
  Language = static_cast<std::uint8_t>(GetParam());
  LoadLanguageTexts(true);
  // Both lines are indexed next, so a shorter set must end the test here.
  ASSERT_GE(Texts.size(), 2u);
  EXPECT_FALSE(Texts[0].empty());
  EXPECT_FALSE(Texts[1].empty());
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ShippedTexts, ::testing::Values(0, 1));

// Uses the same fixture without a parameter, so GetParam must not be called; the languages are set
// by hand.
TEST_F(ShippedTexts, FallbacksAreEnglishAndTheLanguagesDiffer) {
  Language = 0;
  LoadLanguageTexts(false);
  const TStringList en = Texts;
  Language = 1;
  LoadLanguageTexts(false);
  const TStringList de = Texts;
  Language = 9;  // no such language: the fallback
  LoadLanguageTexts(false);
  // Language 9 has no file of its own. That its texts equal those of language 0 proves the
  // fallback is the English set.
  EXPECT_EQ(Texts, en);
  EXPECT_NE(de, en);
  // The German set is Windows-1252 with its umlauts.
  std::string all;
  // The lines are joined so that the searches do not depend on line numbers.
  for (const auto& l : de) all += l;
  EXPECT_NE(all.find("Anf\xE4nger"), std::string::npos);  // ä
  // A hex escape runs on as long as hex digits follow. It ends after E4 here because 'r' is not
  // one; before a letter from a to f the literal would have to be split.
  EXPECT_NE(all.find("Musiklautst\xE4rke: "), std::string::npos);
  Language = 1;
  LoadLanguageTexts(true);
  EXPECT_EQ(Texts[0], "Quillory ist nicht vollst\xE4ndig installiert.");
  Language = 9;
  LoadLanguageTexts(true);
  const TStringList splashFallback = Texts;
  Language = 0;
  LoadLanguageTexts(true);
  EXPECT_EQ(Texts, splashFallback);
}

TEST_F(ShippedTexts, SplashPicturesAreShipped) {
  // Tests presence only, relative to the data folder; the pictures are not opened.
  EXPECT_TRUE(FileExists("Splash\\Start.KQG"));
  EXPECT_TRUE(FileExists("Splash\\Start-l0.KQG"));
  EXPECT_TRUE(FileExists("Splash\\Start-l1.KQG"));
}

// ---------------------------------------------------------------- asset lists

class AssetLists : public ::testing::Test {
 protected:
  void SetUp() override { ResetGlobalState(); }
  void TearDown() override { ResetGlobalState(); }
  // One byte is enough, since the lists are built from file names and not from contents.
  static void Touch(const std::string& p) { qt::WriteRaw(p, Bytes("x")); }
  // A copy of the half-open range from..to, so the End values can be used directly as limits. Both
  // must lie within AssetNames.
  static TStringList Range(int from, int to) {
    return TStringList(AssetNames.begin() + from, AssetNames.begin() + to);
  }
  qt::TScratchDir dir_;
};

TEST_F(AssetLists, LayoutsSortedWithoutRegardToCase) {
  Touch("Layouts/b.lyb");
  Touch("Layouts/A.lyb");
  Touch("Layouts/c.LYB");
  BuildAssetLists();
  EXPECT_EQ(AssetNames, (TStringList{"A", "b", "c"}));
  // AssetNames holds music, boards, tile sets and layouts in that order, and each End is the index
  // just past its group. An empty group repeats the End before it, here 0 three times, then 3.
  EXPECT_EQ(MusicEnd, 0);
  EXPECT_EQ(BoardsEnd, 0);
  EXPECT_EQ(TileSetsEnd, 0);
  EXPECT_EQ(LayoutsEnd, 3);
}

TEST_F(AssetLists, FoldersAndDotNamesAreNotListed) {
  // A folder with the right extension, to show that the name alone does not make an entry.
  std::filesystem::create_directories("Music/x.ogg");
  Touch("Music/.y.ogg");
  Touch("Music/Autumn.ogg");
  Touch("Music/readme.txt");
  Touch("Music/Autumn.ogg.bak");
  Touch("Boards/Purple.crd");
  Touch("Boards/Purple.cr1");  // a language file of the board, not a board
  BuildAssetLists();
  EXPECT_EQ(AssetNames, (TStringList{"Autumn", "Purple"}));
  EXPECT_EQ(MusicEnd, 1);
  EXPECT_EQ(BoardsEnd, 2);
}

TEST_F(AssetLists, ReadOnlyFilesAreListed) {
  Touch("TileSets/Jade.crd");
  ::chmod("TileSets/Jade.crd", 0444);
  // Write protection must neither hide a file nor change its name in the list.
  BuildAssetLists();
  EXPECT_EQ(AssetNames, (TStringList{"Jade"}));
  EXPECT_EQ(TileSetsEnd, 1);
}

TEST_F(AssetLists, EndsOfTheFourRanges) {
  for (const char* m : {"Lanterns", "Autumn", "Riverbank"}) Touch(std::string("Music/") + m + ".ogg");
  for (const char* b : {"Purple", "night"}) Touch(std::string("Boards/") + b + ".crd");
  for (const char* t : {"MahJongg", "jade", "Ivory", "Bamboo"}) Touch(std::string("TileSets/") + t + ".crd");
  // Created from L9 down to L0, so the sorted result cannot come from the order of creation.
  for (int i = 0; i < 10; ++i) Touch("Layouts/L" + std::to_string(9 - i) + ".lyb");
  BuildAssetLists();
  // The ends add up: 3 pieces of music, 3 + 2 boards = 5, 5 + 4 tile sets = 9, 9 + 10 layouts =
  // 19. Sorting stays within a group, so "Bamboo" comes after "Purple".
  EXPECT_EQ(MusicEnd, 3);
  EXPECT_EQ(BoardsEnd, 5);
  EXPECT_EQ(TileSetsEnd, 9);
  EXPECT_EQ(LayoutsEnd, 19);
  ASSERT_EQ(AssetNames.size(), 19u);
  EXPECT_EQ(Range(0, 3), (TStringList{"Autumn", "Lanterns", "Riverbank"}));
  EXPECT_EQ(Range(3, 5), (TStringList{"night", "Purple"}));
  EXPECT_EQ(Range(5, 9), (TStringList{"Bamboo", "Ivory", "jade", "MahJongg"}));
  EXPECT_EQ(Range(9, 11), (TStringList{"L0", "L1"}));
}

TEST_F(AssetLists, EmptyOrMissingFoldersGiveEmptyRanges) {
  // Music exists but is empty, while Boards and Layouts do not exist. Both situations give an
  // empty range and no exception.
  std::filesystem::create_directories("Music");
  Touch("TileSets/MahJongg.crd");
  BuildAssetLists();
  EXPECT_EQ(MusicEnd, 0);
  EXPECT_EQ(BoardsEnd, 0);
  EXPECT_EQ(TileSetsEnd, 1);
  EXPECT_EQ(LayoutsEnd, 1);
  EXPECT_EQ(AssetNames, (TStringList{"MahJongg"}));
}

TEST_F(AssetLists, ASecondBuildStartsAfresh) {
  Touch("Layouts/Traditional.lyb");
  BuildAssetLists();
  // Without clearing first, the name would be listed twice and LayoutsEnd would be 2.
  BuildAssetLists();
  EXPECT_EQ(AssetNames, (TStringList{"Traditional"}));
  EXPECT_EQ(LayoutsEnd, 1);
}

TEST_F(AssetLists, FolderAndNamesInMixedCase) {
  Touch("LAYOUTS/Fortress.LyB");
  Touch("LAYOUTS/dragon.lyb");
  Touch("LAYOUTS/Bridge.LYB");
  BuildAssetLists();
  EXPECT_EQ(AssetNames, (TStringList{"Bridge", "dragon", "Fortress"}));
  EXPECT_EQ(LayoutsEnd, 3);
}

TEST_F(AssetLists, NamesEqualButForCaseBothStayInAFixedOrder) {
  // Needs a file system that tells these three names apart. They are created in the reverse of the
  // expected order, in which 'S' and 'T' come before 's' and 't' by byte value.
  Touch("Layouts/star.lyb");
  Touch("Layouts/Star.lyb");
  Touch("Layouts/STAR.lyb");
  BuildAssetLists();
  // Equal in the name order: they keep the order of the folder listing (byte order).
  EXPECT_EQ(AssetNames, (TStringList{"STAR", "Star", "star"}));
}

TEST_F(AssetLists, NamesWithControlCharactersAreNotListed) {
  // Such a name could not be kept in the settings, whose lines end at a line break and whose
  // reader refuses control characters in names.
  Touch("Layouts/bad\nname.lyb");
  Touch("Layouts/Good.lyb");
  BuildAssetLists();
  EXPECT_EQ(AssetNames, (TStringList{"Good"}));
}

// ---------------------------------------------------------------- the name order

TEST(NameOrder, UpperCaseAsciiThenBytes) {
  // Letters are compared in upper case, which places the signs between the two alphabets: '_' (95)
  // and '[' (91) come after 'Z' (90), while '@' (64) comes before 'A' (65). Bytes above 127
  // compare as unsigned values, so 0xC4 comes before 0xE4.
  struct {
    const char *A, *B;
    int Sign;
  } cases[] = {
      {"a", "B", -1},       {"B", "a", 1},      {"abc", "ABC", 0},    {"ab", "abc", -1}, {"", "", 0},
      {"", "a", -1},        {"Z", "a", 1},      {"_", "a", 1},        // '_' sorts after the letters
      {"[", "z", 1},        {"@", "a", -1},     {"10", "9", -1},      // digits by bytes, not by value
      {"\xE4rger", "zebra", 1},                 // bytes above 127 after ASCII, not upper-cased
      {"\xC4rger", "\xE4rger", -1},
  };
  for (const auto& c : cases) {
    // Only the sign of the result matters, so it is reduced to -1, 0 or 1. The swapped call must
    // give the opposite sign, as sorting needs a consistent order.
    const int r = CompareNamesNoCase(c.A, c.B);
    EXPECT_EQ((r > 0) - (r < 0), c.Sign) << "'" << c.A << "' vs '" << c.B << "'";
    const int back = CompareNamesNoCase(c.B, c.A);
    EXPECT_EQ((back > 0) - (back < 0), -c.Sign) << "'" << c.B << "' vs '" << c.A << "'";
  }
  // Names equal but for case keep their order from the input: "A" stood before "a", and "b" before
  // "B".
  TStringList l{"b", "A", "c", "a", "B"};
  SortNamesNoCase(l);
  EXPECT_EQ(l, (TStringList{"A", "a", "b", "B", "c"}));
}

}  // namespace
