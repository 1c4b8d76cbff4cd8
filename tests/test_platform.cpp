#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "platform/Bounded.h"
#include "platform/Convert.h"
#include "platform/FileSys.h"
#include "platform/Random.h"
#include "platform/Report.h"
#include "tests/TestSupport.h"

using namespace q;
using qt::TScratchDir;

TEST(Resolver, MatchesEveryComponentWithoutCase) {
  TScratchDir dir;
  qt::WriteRaw("Layouts/Traditional.lyb", {1, 2, 3});
  EXPECT_EQ(ResolvePath("LAYOUTS\\traditional.LYB"), "Layouts/Traditional.lyb");
  EXPECT_EQ(ResolvePath("LayOuts\\Traditional.lyb"), "Layouts/Traditional.lyb");
  EXPECT_TRUE(FileExists("layouts\\TRADITIONAL.lyb"));
  EXPECT_FALSE(FileExists("layouts"));
  EXPECT_TRUE(DirectoryExists("LAYOUTS"));
  // A missing name keeps the case it was given, under the folder found on disk.
  EXPECT_EQ(ResolvePath("LAYOUTS\\New.lyb"), "Layouts/New.lyb");
  // No folder matches here, so each component stays as typed; the backslashes still become
  // slashes.
  EXPECT_EQ(ResolvePath("Missing\\Deeper\\x.txt"), "Missing/Deeper/x.txt");
  // Absolute per-user paths resolve the same way.
  const std::string abs = dir.Path().string() + "/LAYOUTS\\TRADITIONAL.LYB";
  EXPECT_EQ(ResolvePath(abs), dir.Path().string() + "/Layouts/Traditional.lyb");
}

TEST(Resolver, ExactNameWinsOverOtherCases) {
  TScratchDir dir;
  qt::WriteRaw("a.txt", {1});
  qt::WriteRaw("A.txt", {2});
  EXPECT_EQ(ResolvePath("A.txt"), "A.txt");
  EXPECT_EQ(ResolvePath("a.txt"), "a.txt");
  EXPECT_EQ(ResolvePath("a.TXT"), "A.txt");  // the first in byte order
}

TEST(Resolver, WritesReuseExistingNamesOfAnotherCase) {
  TScratchDir dir;
  ASSERT_TRUE(ForceDirectories("Saved"));
  WriteFileAtomic("SAVED\\LastGame.sve", std::vector<std::uint8_t>{1, 2});
  WriteFileAtomic("saved\\LASTGAME.SVE", std::vector<std::uint8_t>{3});
  EXPECT_EQ(qt::CountEntries("."), 1u);
  // Both writes must reach one file: the second finds LastGame.sve under its other spelling and
  // replaces its two bytes with one.
  EXPECT_EQ(qt::CountEntries("Saved"), 1u);
  EXPECT_EQ(qt::ReadRaw("Saved/LastGame.sve"), (std::vector<std::uint8_t>{3}));
  // Creating a folder that exists in another case makes no twin.
  EXPECT_TRUE(ForceDirectories("SAVED\\Sub"));
  EXPECT_TRUE(ForceDirectories("saved\\SUB"));
  EXPECT_EQ(qt::CountEntries("Saved"), 2u);
  EXPECT_TRUE(DeleteFile("SAVED\\lastgame.sve"));
  EXPECT_FALSE(DeleteFile("SAVED\\lastgame.sve"));
  EXPECT_FALSE(DeleteFile("SAVED\\Sub"));  // only files are deleted
}

TEST(Resolver, FindFilesByPattern) {
  TScratchDir dir;
  for (const char* n : {"Layouts/b.LYB", "Layouts/a.lyb", "Layouts/c.lyb.bak", "Layouts/x.txt"}) qt::WriteRaw(n, {0});
  // A folder whose name fits the mask, which FindFiles must leave out.
  std::filesystem::create_directories("Layouts/dir.lyb");
  EXPECT_EQ(FindFiles("LAYOUTS\\*.lyb"), (std::vector<std::string>{"a.lyb", "b.LYB"}));
  // The star runs across dots, so c.lyb.bak fits here, while ?.lyb below has to reach the end of
  // the name and rejects it.
  EXPECT_EQ(FindFiles("layouts\\?.*"), (std::vector<std::string>{"a.lyb", "b.LYB", "c.lyb.bak", "x.txt"}));
  EXPECT_EQ(FindFiles("layouts\\?.lyb"), (std::vector<std::string>{"a.lyb", "b.LYB"}));
  EXPECT_TRUE(FindFiles("Nowhere\\*.lyb").empty());
}

TEST(Resolver, MasksMatchWholeNames) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  const Case cases[] = {
      {"Purple.crd", "*.crd", true},  {"Purple.cr1", "*.crd", false}, {"Purple.CRD", "*.crd", true},
      {"a", "*", true},               {"", "*", true},                {"abc", "a?c", true},
      {"abbbc", "a*c", true},         {"abbbd", "a*c", false},        {"aXbXc", "*X*X*", true},
      {"x.lyb.tmp", "*.lyb", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST(AtomicWrite, FailureHalfWayLeavesTheOldFile) {
  TScratchDir dir;
  const std::vector<std::uint8_t> old(100, 'o');
  WriteFileAtomic("GAME.CFG", old);
  // A disk that fills up half-way: the process may write no more than 4 KiB
  // to any one file.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with an error that WriteFileAtomic can turn into its exception.
  auto prevHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Just the soft limit drops; the hard one stays, so the process may raise it again below.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::vector<std::uint8_t> big(64 * 1024, 'n');
  EXPECT_THROW(WriteFileAtomic("game.cfg", big), EFCreateError);
  // The limit holds for the whole process, so it goes back first, and the signal handler after it.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, prevHandler);
  EXPECT_EQ(qt::ReadRaw("GAME.CFG"), old);
  EXPECT_EQ(qt::CountEntries("."), 1u) << "the temporary file must be gone";
}

TEST(AtomicWrite, MissingFolderIsACreateError) {
  TScratchDir dir;
  EXPECT_THROW(WriteFileAtomic("NoFolder\\x.txt", std::vector<std::uint8_t>{1}), EFCreateError);
  EXPECT_THROW(ReadFileBytes("NoFolder\\x.txt"), EFOpenError);
}

TEST(AtomicWrite, TemporariesOfAKilledWriteGoWithTheNextWrite) {
  qt::TScratchDir dir;
  // What a write killed between creating and renaming its temporary leaves.
  qt::WriteRaw(".GAME.CFG.a1B2c3", {9});
  qt::WriteRaw(".GAME.CFG.zzzzzz", {9});
  qt::WriteRaw(".GAME.CFG.keep", {7});      // not the pattern of a temporary
  qt::WriteRaw(".FavList.lst.a1B2c3", {7});  // another file's
  // This write also sweeps leftovers named dot, file name, dot and six characters. The ending
  // "keep" has four, so that file stays.
  WriteFileAtomic("GAME.CFG", std::vector<std::uint8_t>{1});
  EXPECT_FALSE(std::filesystem::exists(".GAME.CFG.a1B2c3"));
  EXPECT_FALSE(std::filesystem::exists(".GAME.CFG.zzzzzz"));
  EXPECT_TRUE(std::filesystem::exists(".GAME.CFG.keep"));
  EXPECT_TRUE(std::filesystem::exists(".FavList.lst.a1B2c3"));
  EXPECT_EQ(qt::ReadRaw("GAME.CFG"), std::vector<std::uint8_t>{1});
  EXPECT_EQ(qt::CountEntries("."), 3u);
}

TEST(Convert, Integers) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
  };
  // Hex after $ fills all 32 bits, so $FFFFFFFF is -1, while decimal 2147483648 is one too many
  // and fails. Leading blanks pass, trailing ones do not.
  const Case cases[] = {
      {"0", true, 0},          {"-1", true, -1},       {"+7", true, 7},          {"  42", true, 42},
      {"$FF", true, 255},      {"$FFFFFFFF", true, -1}, {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0}, {"", false, 0},
      {"12 ", false, 0},       {"1x", false, 0},       {"-", false, 0},          {"Platzhalter", false, 0},
  };
  for (const auto& c : cases) {
    // A start value found in no row, so a call that reports success without storing a result fails
    // the check below.
    std::int32_t v = 12345;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  EXPECT_THROW(StrToInt("abc"), EConvertError);
  // 18 is a valid integer but one above the range; the upper bound 17 itself still passes.
  EXPECT_THROW(StrToIntRange("18", 0, 17), EConvertError);
  EXPECT_EQ(StrToIntRange("17", 0, 17), 17);
}

TEST(Convert, TruthValues) {
  EXPECT_TRUE(StrToBool("-1"));
  EXPECT_TRUE(StrToBool("5"));
  EXPECT_FALSE(StrToBool("0"));
  EXPECT_TRUE(StrToBool("True"));
  EXPECT_FALSE(StrToBool("FALSE"));
  EXPECT_THROW(StrToBool("yes"), EConvertError);
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(BoolToStr(false), "0");
  EXPECT_EQ(UpperCaseAscii("ab\xe9z"), "AB\xe9Z");
}

// Text from a damaged file in a report: bytes that are no text escaped, the
// rest of the Windows-1252 text reaching standard error as UTF-8.
TEST(Reports, TextFromADamagedFileIsShownAsText) {
  struct Row {
    std::string raw, escaped, echoed;
  };
  const Row rows[] = {
      {"Zo\xEB", "Zo\xEB", "quillory: Zo\xC3\xAB\n"},
      {"a\x01\x1B[2Jb", "a\\x01\\x1B[2Jb", "quillory: a\\x01\\x1B[2Jb\n"},
      {"\x7F\x81\x8D\x8F\x90\x9D\x80", "\\x7F\\x81\\x8D\\x8F\\x90\\x9D\x80",
       "quillory: \\x7F\\x81\\x8D\\x8F\\x90\\x9D\xE2\x82\xAC\n"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(EscapedText(row.raw), row.escaped);
    SetReportEcho(true);
    ::testing::internal::CaptureStderr();
    ReportProblem(EscapedText(row.raw));
    const std::string echoed = ::testing::internal::GetCapturedStderr();
    SetReportEcho(false);
    EXPECT_EQ(echoed, row.echoed);
  }
  ClearReportedProblems();
}

TEST(Bounded, IndexOutsideItsBoundsRaises) {
  BoundedArray<int, 1, 452> a{};
  a[1] = 5;
  a[452] = 7;
  EXPECT_EQ(a[1], 5);
  EXPECT_EQ(a[452], 7);
  EXPECT_THROW(a[0], ERangeError);
  EXPECT_THROW(a[453], ERangeError);
  BoundedArray<BoundedArray<int, 0, 9>, 0, 34> g{};
  EXPECT_NO_THROW(g[34][9]);
  EXPECT_THROW(g[35][0], ERangeError);
  // The outer index is valid here, so the inner array has to check its own bounds.
  EXPECT_THROW(g[0][-1], ERangeError);
}

TEST(RandomGenerator, DrawsFollowTheStepAndTheProduct) {
  // seed := seed * 134775813 + 1 (mod 2^32); a draw below n is (n * seed) >> 32.
  // From 12345: 12345 * 134775813 + 1 = 1663807411486 = 387 * 2^32 + 1655067934.
  RandSeed = 12345;
  struct Draw {
    std::uint32_t n, seedAfter, value;
  };
  const Draw draws[] = {
      {10, 1655067934u, 3},    // 10 * 1655067934 >> 32 = 3 (the seed mod 10 would be 4)
      {100, 1242767767u, 28},  // seed mod 100 would be 67
      {256, 342459380u, 20},   // the top byte of the seed
      {1000, 2377737157u, 553},
      {7, 2721613530u, 4},
  };
  // The rows form a chain: each draw starts from the seed the row before left, so they cannot be
  // reordered. Row two: 100 * 1242767767 >> 32 = 28.
  for (const auto& d : draws) {
    EXPECT_EQ(Random(d.n), d.value);
    EXPECT_EQ(RandSeed, d.seedAfter);
  }
  RandSeed = 0;
  // 0 * 134775813 + 1 = 1, and 1000 * 1 >> 32 = 0. A bound of 0 makes the product 0 as well.
  EXPECT_EQ(Random(1000), 0u);  // seed 1
  EXPECT_EQ(Random(0), 0u);
}
