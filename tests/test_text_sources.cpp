// The data builder's text step: the shipped sources build, and a source that
// breaks the rules (a slipped number, a lost label blank, a missing line, a
// character Windows-1252 lacks) fails the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/builder/Builder.h"
#include "platform/Stream.h"
#include "services/u_Encrypt.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF and single bytes as they are stored. A file that can't be opened gives
// an empty string rather than an error, and Edit then stops at its search.
std::string ReadText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteText(const fs::path& p, const std::string& t) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << t;
}

// A copy of the shipped text sources in a scratch folder, and a build of the
// text step from it.
class TextSources : public ::testing::Test {
 protected:
  // The sources are copied, so that a test may edit or delete one without touching the shipped
  // folder.
  void SetUp() override {
    fs::create_directories(dir_.Path() / "src" / "texts");
    for (const auto& e : fs::directory_iterator(fs::path(QUILLORY_CONTENT_DIR) / "texts"))
      fs::copy_file(e.path(), dir_.Path() / "src" / "texts" / e.path().filename());
  }
  fs::path Source(const std::string& name) const { return dir_.Path() / "src" / "texts" / name; }
  // Replaces the first occurrence of From in a source file.
  void Edit(const std::string& name, const std::string& from, const std::string& to) const {
    // ASSERT_NE returns from Edit only. The calling test is marked as failed but runs on, with its
    // source unchanged.
    std::string t = ReadText(Source(name));
    const auto at = t.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    t.replace(at, from.size(), to);
    WriteText(Source(name), t);
  }
  bool Build() {
    // Output of an earlier build is removed first, so that a file found in out can only come from
    // this build.
    fs::remove_all(dir_.Path() / "out");
    fs::create_directories(dir_.Path() / "out");
    qc::TBuildContext ctx(dir_.Path() / "src", dir_.Path() / "out", q::ScrambleKey);
    qc::BuildTexts(ctx);
    // The list is kept even when the build fails; the return value alone tells whether it
    // succeeded.
    shipped_ = ctx.Shipped();
    return !ctx.Failed();
  }
  // The logical name serves twice: it is opened relative to the current directory, hence the
  // switch to out and back, and the key of the file is derived from it. Loading through a full
  // path would change the name that the key comes from.
  q::TStringList Built(const std::string& logical) const {
    q::TStringList l;
    const auto prev = fs::current_path();
    fs::current_path(dir_.Path() / "out");
    q::LoadScrambledLines(logical, q::sdUnscramble, l, q::ScrambleKey);
    fs::current_path(prev);
    return l;
  }
  qt::TScratchDir dir_;
  std::vector<std::string> shipped_;
};

TEST_F(TextSources, ShippedSourcesBuild) {
  ASSERT_TRUE(Build());
  for (const char* f : {"Langs\\GAME0.txt", "Langs\\GAME1.txt", "Langs\\GAME.txt", "Langs\\SPLASH0.txt",
                        "Langs\\SPLASH1.txt", "Langs\\SPLASH.txt", "Splash\\Start.KQG", "Splash\\Start-l0.KQG",
                        "Splash\\Start-l1.KQG"})
    EXPECT_NE(std::find(shipped_.begin(), shipped_.end(), f), shipped_.end()) << f;
  const auto en = Built("Langs\\GAME0.txt");
  const auto de = Built("Langs\\GAME1.txt");
  EXPECT_EQ(en.size(), 33u);
  EXPECT_EQ(de.size(), 33u);
  EXPECT_EQ(Built("Langs\\GAME.txt"), en);
  EXPECT_EQ(Built("Langs\\SPLASH.txt"), Built("Langs\\SPLASH0.txt"));
  EXPECT_EQ(Built("Langs\\SPLASH1.txt").size(), 2u);
  // Labels keep their blank; German letters are single Windows-1252 bytes.
  EXPECT_EQ(en[5], "Level: ");
  EXPECT_EQ(de[3], "Musiklautst\xE4rke: ");
  EXPECT_EQ(de[9], "Anf\xE4nger");
  // The files end every line with CR LF, the last one included.
  const std::string raw = [&] {
    q::TMemoryStream s(qt::ReadRaw(dir_.Path() / "out" / "Langs" / "GAME1.txt"));
    q::ScrambleStream(s, q::sdUnscramble, q::FileScrambleKey("Langs\\GAME1.txt", q::ScrambleKey));
    return std::string(s.Bytes.begin(), s.Bytes.end());
  }();
  EXPECT_EQ(raw.substr(raw.size() - 19), "Beendet Quillory.\r\n");
  EXPECT_NE(raw.find("Rekord: \r\nvon \r\n"), std::string::npos);
}

// From has to occur in File as written, since its first occurrence is replaced. An empty To
// deletes the text, and Title is shown when the build wrongly succeeds.
struct TBreak {
  const char* Title;
  const char* File;
  const char* From;
  const char* To;
};

// TextSources is a ::testing::Test already, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TextSourceRules : public TextSources, public ::testing::WithParamInterface<TBreak> {};

TEST_P(TextSourceRules, ABrokenSourceFailsTheBuild) {
  const TBreak& b = GetParam();
  // Each row gets a new fixture and so a fresh copy of the sources; breaks don't add up from row
  // to row.
  Edit(b.File, b.From, b.To);
  EXPECT_FALSE(Build()) << b.Title;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextSourceRules,
    ::testing::Values(TBreak{"label without its blank", "game-en.txt", "05 \"Level: \"", "05 \"Level:\""},
                      TBreak{"label with two blanks", "game-de.txt", "01 \"Rekord: \"", "01 \"Rekord:  \""},
                      TBreak{"tile style label without blank", "game-de.txt", "24 \"Steinform: \"",
                             "24 \"Steinform:\""},
                      TBreak{"a shown line with a trailing blank", "game-en.txt", "11 \"Expert\"", "11 \"Expert \""},
                      TBreak{"a shown line empty", "game-de.txt", "28 \"aus\"", "28 \"\""},
                      TBreak{"a line missing", "game-de.txt", "13 \"Freie Steine markiert\"\n", ""},
                      TBreak{"the last line missing", "game-en.txt", "28 \"off\"\n", ""},
                      TBreak{"a line too many", "game-en.txt", "28 \"off\"\n", "28 \"off\"\n29 \"extra\"\n"},
                      TBreak{"numbers slip", "game-en.txt", "10 \"Advanced\"", "09 \"Advanced\""},
                      TBreak{"text without quotes", "game-en.txt", "14 \"None\"", "14 None"},
                      TBreak{"text after the closing quote", "game-en.txt", "14 \"None\"", "14 \"None\" x"},
                      TBreak{"a leading blank", "game-en.txt", "14 \"None\"", "14 \" None\""},
                      TBreak{"a character outside Windows-1252", "game-de.txt", "14 \"Keine\"", "14 \"Keine \xE2\x86\x92\""},
                      TBreak{"broken UTF-8", "game-de.txt", "14 \"Keine\"", "14 \"K\xE4ine\""},
                      TBreak{"a splash line missing", "splash-de.txt", "01 \"Bitte", "# \"Bitte"}),
    [](const ::testing::TestParamInfo<TBreak>& i) { return "Case" + std::to_string(i.index); });

TEST_F(TextSources, AMissingSourceFailsTheBuild) {
  // The build has to report the missing file through Failed(); an exception leaving BuildTexts
  // would fail this test too.
  fs::remove(Source("game-de.txt"));
  EXPECT_FALSE(Build());
}

}  // namespace
