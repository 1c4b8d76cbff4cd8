#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/FileSys.h"
#include "platform/Random.h"
#include "services/u_Encrypt.h"
#include "tests/TestSupport.h"

using namespace q;
using qt::TScratchDir;

namespace {
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
}  // namespace

// The key is the base minus the sum of each upper-cased byte times its position, counted from 1.
// An empty name has the sum 0, so the key is the base itself. INT32_MIN - 65 wraps round to
// INT32_MAX - 64.
TEST(FileKey, WeightedSumOfTheUpperCasedName) {
  struct Case {
    const char* name;
    std::int32_t base;
    std::int32_t key;
  };
  const Case cases[] = {
      {"ab", 1000, 1000 - 197},  // 65 * 1 + 66 * 2 = 197
      {"AB", 1000, 1000 - 197},
      {"aB", 1000, 1000 - 197},
      {"\xe9" "a", 65536, 65536 - 363},  // 233 * 1 + 65 * 2: bytes above 127 stay as they are
      {"", 77, 77},
      {"ab", 0, 0},  // a base key of 0 keeps every file plain
      {"A", INT32_MIN, INT32_MAX - 64},  // wraps in 32 bits
  };
  for (const auto& c : cases) EXPECT_EQ(FileScrambleKey(c.name, c.base), c.key) << c.name;
  // Case does not change the key but the separator does: the backslash (92) and the slash (47)
  // stand at position 8, so the two keys differ by 45 * 8 = 360.
  EXPECT_EQ(FileScrambleKey("LAYOUTS\\Traditional.lyb", 12345), FileScrambleKey("LayOuts\\TRADITIONAL.LYB", 12345));
  EXPECT_NE(FileScrambleKey("LAYOUTS\\Traditional.lyb", 12345), FileScrambleKey("LAYOUTS/Traditional.lyb", 12345));
}

TEST(Scrambler, KeystreamIsTheTopByteOfEachSeed) {
  // Key 1: seeds 134775814, ... whose top bytes are 8, 220, 51, 69.
  // Key -1 (seed $FFFFFFFF): top bytes 247, 51, 132, 33.
  struct Case {
    std::int32_t key;
    std::uint8_t k[4];
  };
  const Case cases[] = {{1, {8, 220, 51, 69}}, {-1, {247, 51, 132, 33}}};
  for (const auto& c : cases) {
    // Bytes of 0 come out as the keystream itself, because scrambling adds it. The second half
    // shows the subtraction, which wraps in 8 bits: 10 - 220 = -210, stored as 46.
    TMemoryStream s(std::vector<std::uint8_t>{0, 0, 0, 0});
    ScrambleBytes(s, sdScramble, c.key);
    EXPECT_EQ(s.Bytes, std::vector<std::uint8_t>(c.k, c.k + 4)) << c.key;
    TMemoryStream t(std::vector<std::uint8_t>{10, 10, 10, 10});
    ScrambleBytes(t, sdUnscramble, c.key);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.Bytes[i], static_cast<std::uint8_t>(10 - c.k[i]));
  }
}

TEST(Scrambler, RoundTripsOverLengthsAndKeys) {
  RandSeed = 99;
  for (std::size_t len : {0u, 1u, 2u, 7u, 255u, 256u, 4097u}) {
    for (std::int32_t key : {1, -1, 197, INT32_MAX, INT32_MIN, 1618033988}) {
      std::vector<std::uint8_t> plain(len);
      for (std::size_t i = 0; i < len; ++i) plain[i] = static_cast<std::uint8_t>(i * 31 + 7);
      TMemoryStream s(plain);
      // A position in the middle must not matter: the whole stream is scrambled from its first
      // byte, and the position is 0 afterwards.
      s.Position = len / 2;
      ScrambleStream(s, sdScramble, key);
      EXPECT_EQ(s.Position, 0u);
      EXPECT_EQ(s.Size(), len);
      // A short text can equal its scrambled form by chance, when its keystream bytes are 0, and
      // an empty one is equal in any case. So the difference is asked for only from 17 bytes on.
      if (len > 16) {
        EXPECT_NE(s.Bytes, plain);
      }
      ScrambleStream(s, sdUnscramble, key);
      EXPECT_EQ(s.Bytes, plain) << len << " " << key;
    }
  }
  EXPECT_EQ(RandSeed, 99u) << "the game's generator must not move";
  TMemoryStream plainStream(Bytes("unchanged"));
  ScrambleStream(plainStream, sdScramble, 0);
  EXPECT_EQ(plainStream.Bytes, Bytes("unchanged"));
}

TEST(ScrambledLines, LineEndsAndTheEndOfText) {
  struct Case {
    const char* name;
    // A std::string because one case holds a byte 0. Its length 5 is given there, since a literal
    // without a length would stop at that byte.
    std::string bytes;
    TStringList lines;
  };
  const Case cases[] = {
      {"CR CR LF", std::string("a\r\r\nb"), {"a", "", "b"}},
      {"byte 0 ends", std::string("a\nb\0c", 5), {"a", "b"}},
      {"final end adds no line", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR and LF", "x\ry\nz", {"x", "y", "z"}},
      {"LF CR is two ends", "x\n\ry", {"x", "", "y"}},
      {"empty lines kept", "\r\n\r\n", {"", ""}},
      {"empty file", "", {}},
      {"8-bit text kept", "M\xfc" "ller", {"M\xfcller"}},
  };
  for (const auto& c : cases) {
    TScratchDir dir;
    qt::WriteScrambled("Langs\\T.txt", Bytes(c.bytes));
    // The old entry must be gone after the load, even when the file is empty: loading replaces the
    // list and does not append to it. The file is also asked for under another case than it was
    // written with.
    TStringList lines{"old"};
    LoadScrambledLines("LANGS\\t.TXT", sdUnscramble, lines, ScrambleKey);
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(ScrambledLines, SaveThenLoadUnderAnotherCase) {
  TScratchDir dir;
  ASSERT_TRUE(ForceDirectories("SAVED"));
  RandSeed = 4242;
  const TStringList lines{"110", "", "Platzhalter", "-1", "B\xe4r"};
  SaveScrambledLines("SAVED\\LASTGAME.SVE", sdScramble, lines, ScrambleKey);
  const auto raw = qt::ReadRaw("SAVED/LASTGAME.SVE");
  // The sum is 29 bytes: 19 of text and 2 for each of the 5 line ends. The empty line costs only
  // its CR LF.
  EXPECT_EQ(raw.size(), 3u + 2 + 0 + 2 + 11 + 2 + 2 + 2 + 3 + 2);  // no header, CR LF after every line
  TStringList back;
  LoadScrambledLines("SAVED\\LastGame.sve", sdUnscramble, back, ScrambleKey);
  EXPECT_EQ(back, lines);
  // Under another folder the same bytes mean nothing.
  std::filesystem::create_directories("Other/SAVED");
  // The copy has the same bytes, but the name given to the loader now starts with another folder.
  // Its weighted sum and so its key differ, and the load gives other lines without raising an
  // error.
  std::filesystem::copy_file("SAVED/LASTGAME.SVE", "Other/SAVED/LASTGAME.SVE");
  LoadScrambledLines("Other\\SAVED\\LastGame.sve", sdUnscramble, back, ScrambleKey);
  EXPECT_NE(back, lines);
  EXPECT_EQ(RandSeed, 4242u);
}

TEST(ScrambledLines, EmptyListWritesAnEmptyFile) {
  TScratchDir dir;
  // No lines means no bytes at all, not a lone CR LF. Loading that file gives an empty list again,
  // not one empty line.
  SaveScrambledLines("GAME.CFG", sdScramble, {}, ScrambleKey);
  EXPECT_TRUE(qt::ReadRaw("GAME.CFG").empty());
  TStringList back{"x"};
  LoadScrambledLines("game.cfg", sdUnscramble, back, ScrambleKey);
  EXPECT_TRUE(back.empty());
}

TEST(ScrambledLines, KeyZeroStoresPlainText) {
  TScratchDir dir;
  // "ab" weighs 197, so a base key of 197 gives the file key 0.
  SaveScrambledLines("ab", sdScramble, {"plain"}, 197);
  EXPECT_EQ(qt::ReadRaw("ab"), Bytes("plain\r\n"));
  SaveScrambledLines("x", sdScramble, {"plain"}, 0);
  EXPECT_EQ(qt::ReadRaw("x"), Bytes("plain\r\n"));
}

TEST(ScrambledFiles, LoadsWholeFileAtPositionZero) {
  TScratchDir dir;
  qt::WriteScrambled("Sounds\\Default_Move.KQV", Bytes("RIFF....WAVE"));
  auto s = LoadScrambledFile("SOUNDS\\default_move.kqv", sdUnscramble, ScrambleKey);
  EXPECT_EQ(s->Bytes, Bytes("RIFF....WAVE"));
  EXPECT_EQ(s->Position, 0u);
  // The target is longer than the file and stands at position 5, so leftover bytes or a position
  // that was not reset would show.
  TMemoryStream into(Bytes("previous content that is longer"));
  into.Position = 5;
  LoadScrambledFileInto("Sounds\\Default_Move.KQV", sdUnscramble, into, ScrambleKey);
  EXPECT_EQ(into.Bytes, Bytes("RIFF....WAVE"));
  EXPECT_EQ(into.Position, 0u);
  EXPECT_THROW(LoadScrambledFile("Sounds\\Missing.KQV", sdUnscramble, ScrambleKey), EFOpenError);
}

TEST(ScrambledFiles, LoadsAndSavesLeaveTheGameSequenceAlone) {
  TScratchDir dir;
  RandSeed = 777;
  // The values of a braced list are evaluated from left to right, so the array holds the three
  // draws in order. The same seed is then used again with saves and loads between the draws.
  const std::uint32_t expected[3] = {Random(144), Random(144), Random(144)};
  RandSeed = 777;
  std::uint32_t got[3];
  got[0] = Random(144);
  SaveScrambledLines("A.txt", sdScramble, {"one", "two"}, ScrambleKey);
  TStringList l;
  LoadScrambledLines("A.txt", sdUnscramble, l, ScrambleKey);
  got[1] = Random(144);
  auto s = LoadScrambledFile("A.txt", sdUnscramble, ScrambleKey);
  got[2] = Random(144);
  EXPECT_EQ(std::vector<std::uint32_t>(got, got + 3), std::vector<std::uint32_t>(expected, expected + 3));
}

TEST(ScrambledLines, ReadOnlyFilesAreRefusedAndReplacedFilesKeepTheirMode) {
  TScratchDir dir;
  // A per-user file by its full path, as the game names them.
  const std::string name = dir.Path().string() + "\\GAME.CFG";
  const std::filesystem::path real = dir.Path() / "GAME.CFG";
  struct Case {
    ::mode_t mode;
    bool replaced;
    const char* said = "";  // why a refused file is not replaced
  };
  // The tests run as root, who may write any file: the owner's bits decide.
  const char* const readOnly = "The file is read-only";
  const char* const neither = "The file can be neither read nor written";
  const Case cases[] = {
      {0444, false, readOnly}, {0400, false, readOnly}, {0464, false, readOnly}, {0466, false, readOnly},
      {0000, false, neither},  {0044, false, neither},  // the owner may neither read nor write
      {0640, true},            {0600, true},            {0644, true},            {0200, true},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> old{'o', 'l', 'd'};
    std::filesystem::remove(real);
    qt::WriteRaw(real, old);
    ASSERT_EQ(::chmod(real.c_str(), c.mode), 0);
    struct stat st;
    if (c.replaced) {
      EXPECT_NO_THROW(SaveScrambledLines(name, sdScramble, {"new"}, ScrambleKey)) << std::oct << c.mode;
      // The mode as the save left it, before the file is opened up to be read back.
      ASSERT_EQ(::stat(real.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << c.mode;
      ::chmod(real.c_str(), 0600);
      TStringList back;
      LoadScrambledLines(name, sdUnscramble, back, ScrambleKey);
      EXPECT_EQ(back, TStringList{"new"}) << std::oct << c.mode;
    } else {
      try {
        SaveScrambledLines(name, sdScramble, {"new"}, ScrambleKey);
        ADD_FAILURE() << "no error for mode " << std::oct << c.mode;
      } catch (const EFCreateError& e) {
        // The message names the file where it is on disk.
        EXPECT_NE(std::string(e.what()).find("\"" + real.string() + "\". " + c.said), std::string::npos) << e.what();
      }
      ASSERT_EQ(::stat(real.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << c.mode;
      // Readable again for the check, also for a user who is not root.
      ::chmod(real.c_str(), 0600);
      EXPECT_EQ(qt::ReadRaw(real), old) << std::oct << c.mode;
    }
    EXPECT_EQ(qt::CountEntries(dir.Path()), 1u) << "no temporary is left beside the file, mode " << std::oct << c.mode;
  }
  // A new file is made readable for everyone and writable for its owner.
  std::filesystem::remove(real);
  SaveScrambledLines(name, sdScramble, {"first"}, ScrambleKey);
  struct stat st;
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}
