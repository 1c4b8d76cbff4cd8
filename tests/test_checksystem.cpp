// The system checks: the per-user base folder from the environment, the
// system language from the locale variables, the installation list, the
// display queries and the sound-device probe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "app/u_CheckSystem2D.h"
#include "platform/Display.h"
#include "platform/FileSys.h"
#include "platform/SdlSystem.h"
#include "tests/TestSupport.h"

namespace {

using namespace q;

// Sets environment variables for one test and puts the old values back.
class TEnvGuard {
 public:
  // Construction only records and changes nothing. Each value is copied into a std::string, since
  // a later setenv may invalidate the pointer getenv returned. A name that is not set is kept as
  // nullopt, which stays distinct from a variable set to empty text.
  TEnvGuard(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const char* v = std::getenv(n);
      saved_.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
    }
  }
  // Runs on every way out of the test, a failed ASSERT included. A name that was not set before is
  // removed again, not left behind as an empty variable.
  ~TEnvGuard() {
    for (const auto& [n, v] : saved_) {
      if (v)
        ::setenv(n.c_str(), v->c_str(), 1);
      else
        ::unsetenv(n.c_str());
    }
  }
  // Null removes the variable, so a table row can tell "not set" from "set but empty". Nothing is
  // recorded here: a name gets its old value back only if a TEnvGuard listing it was built first.
  static void Set(const char* name, const char* value) {
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(CheckSystem, VersionClassIsAlwaysMinusOne) { EXPECT_EQ(GetWinVersionCode(), -1); }

// ---------------------------------------------------------------- folders

struct TFolderCase {
  const char* Xdg;   // null: not set
  const char* Home;  // null: not set
  // Empty when neither variable gives a usable folder.
  const char* Want;
};

class AppDataFolder : public ::testing::TestWithParam<TFolderCase> {};

// Both variables are set or removed for every row, so the account running the tests has no
// influence on the result. The message spells out null as "(unset)", because streaming a null char
// pointer is not allowed.
TEST_P(AppDataFolder, FollowsTheEnvironment) {
  TEnvGuard g{"XDG_DATA_HOME", "HOME"};
  const TFolderCase& c = GetParam();
  TEnvGuard::Set("XDG_DATA_HOME", c.Xdg);
  TEnvGuard::Set("HOME", c.Home);
  EXPECT_EQ(GetAppDataFolder(), c.Want) << "XDG_DATA_HOME=" << (c.Xdg ? c.Xdg : "(unset)")
                                        << " HOME=" << (c.Home ? c.Home : "(unset)");
}

// An absolute XDG_DATA_HOME is taken as it is, less a trailing slash: "/data/anna/" gives
// "/data/anna", but "/" stays "/". "relative/data" and "~/data" do not begin with a slash, so HOME
// plus "/.local/share" is used. HOME must be absolute as well, and a HOME of "/" gives
// "/.local/share" without a doubled slash.
INSTANTIATE_TEST_SUITE_P(
    Table, AppDataFolder,
    ::testing::Values(TFolderCase{"/data/anna", "/home/anna", "/data/anna"},
                      TFolderCase{"/data/anna/", "/home/anna", "/data/anna"},
                      TFolderCase{"", "/home/anna", "/home/anna/.local/share"},
                      TFolderCase{nullptr, "/home/anna", "/home/anna/.local/share"},
                      TFolderCase{"relative/data", "/home/anna", "/home/anna/.local/share"},
                      TFolderCase{"~/data", "/home/anna", "/home/anna/.local/share"},
                      TFolderCase{nullptr, "/home/anna/", "/home/anna/.local/share"},
                      TFolderCase{nullptr, "/", "/.local/share"},
                      TFolderCase{"/", "/home/anna", "/"},
                      TFolderCase{nullptr, "", ""},
                      TFolderCase{nullptr, nullptr, ""},
                      TFolderCase{"relative", "relative-home", ""},
                      TFolderCase{"", "", ""}));

TEST(AppDataFolderLimits, AFolderNameTooLongIsNotTaken) {
  TEnvGuard g{"XDG_DATA_HOME", "HOME"};
  // 5001 characters, beyond the 4096 of Linux's PATH_MAX. The name is absolute, so its length is
  // the only reason to turn it down.
  const std::string huge = "/" + std::string(5000, 'a');
  TEnvGuard::Set("XDG_DATA_HOME", huge.c_str());
  TEnvGuard::Set("HOME", "/home/anna");
  EXPECT_EQ(GetAppDataFolder(), "/home/anna/.local/share");
  // XDG_DATA_HOME still holds the long name, so now both sources drop out and the result is empty
  // instead of a shortened path.
  TEnvGuard::Set("HOME", huge.c_str());
  EXPECT_EQ(GetAppDataFolder(), "");
}

// ---------------------------------------------------------------- language

struct TLangCase {
  const char* LcAll;
  const char* LcMessages;
  const char* Lang;
  // Expected from GetSystemLanguage(false).
  const char* Name;
  // Expected from GetSystemLanguage(true): "1" for German, "0" for every other language in the
  // table.
  const char* Code;
};

class SystemLanguage : public ::testing::TestWithParam<TLangCase> {};

// All three variables are set or removed in each row, so the locale of the machine cannot leak in.
// Both forms of the answer are asked for under the same environment and have to agree on the
// language.
TEST_P(SystemLanguage, FirstNonEmptyVariableDecides) {
  TEnvGuard g{"LC_ALL", "LC_MESSAGES", "LANG"};
  const TLangCase& c = GetParam();
  TEnvGuard::Set("LC_ALL", c.LcAll);
  TEnvGuard::Set("LC_MESSAGES", c.LcMessages);
  TEnvGuard::Set("LANG", c.Lang);
  EXPECT_EQ(GetSystemLanguage(false), c.Name);
  EXPECT_EQ(GetSystemLanguage(true), c.Code);
}

// The language part alone counts: territory, encoding and modifier are ignored, so "de_AT@euro"
// and plain "de" are both German. "C", "POSIX" and having no variable at all mean English. "eo"
// shows what happens to a language without a known name: the code itself comes back as the name,
// with "0" as its number.
INSTANTIATE_TEST_SUITE_P(
    Table, SystemLanguage,
    ::testing::Values(TLangCase{nullptr, nullptr, "de_DE.UTF-8", "German", "1"},
                      TLangCase{nullptr, nullptr, "de_AT@euro", "German", "1"},
                      TLangCase{nullptr, nullptr, "de", "German", "1"},
                      TLangCase{nullptr, nullptr, "en_US.UTF-8", "English", "0"},
                      TLangCase{nullptr, nullptr, "fr_FR", "French", "0"},
                      TLangCase{nullptr, nullptr, "C", "English", "0"},
                      TLangCase{nullptr, nullptr, "POSIX", "English", "0"},
                      TLangCase{nullptr, nullptr, "C.UTF-8", "English", "0"},
                      TLangCase{nullptr, nullptr, nullptr, "English", "0"},
                      TLangCase{nullptr, nullptr, "", "English", "0"},
                      TLangCase{nullptr, nullptr, "eo", "eo", "0"},
                      // LC_ALL wins over the others, LC_MESSAGES over LANG.
                      TLangCase{"en_GB.UTF-8", "de_DE", "de_DE", "English", "0"},
                      TLangCase{"de_CH.UTF-8", "en_US", "en_US", "German", "1"},
                      TLangCase{nullptr, "de_DE", "en_US", "German", "1"},
                      TLangCase{"", "fr_FR", "de_DE", "French", "0"},
                      // An empty variable is passed over.
                      TLangCase{"", "", "de_DE.UTF-8", "German", "1"},
                      // Only a name that starts with "de" is German.
                      TLangCase{nullptr, nullptr, "nl_DE.UTF-8", "Dutch", "0"},
                      TLangCase{nullptr, nullptr, "en_DE.UTF-8", "English", "0"}));

// ---------------------------------------------------------------- FILELIST.TXT

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

struct TListCase {
  // Shown when a case fails. The generated test names use the row's index instead, since these
  // titles hold blanks and commas, which GoogleTest does not accept in names.
  const char* Title;
  const char* List;   // null: no FILELIST.TXT
  bool Want;
};

class FileList : public ::testing::TestWithParam<TListCase> {};

TEST_P(FileList, ChecksTheInstallation) {
  // The paths below are relative, so the scratch folder has to be in place before the first write.
  qt::TScratchDir dir;
  // The installed files.
  qt::WriteRaw("Layouts/Traditional.lyb", Bytes("x"));
  qt::WriteRaw("Langs/GAME0.txt", Bytes("x"));
  // Exists so that the row with count 3 and four names fails because of the count alone, not
  // because the fourth file is missing.
  qt::WriteRaw("FILELIST.TXT.bak", Bytes("x"));
  qt::WriteRaw("Menu/1-L0.txt", Bytes("x"));
  // A folder with a file's name: a check for mere existence would accept it.
  std::filesystem::create_directories("Music/Folder.ogg");
  const TListCase& c = GetParam();
  // The list is written scrambled, the installed files raw, as only their presence matters. A null
  // List leaves the file out, while "" writes a list without content; both must fail.
  if (c.List) qt::WriteScrambled("FILELIST.TXT", Bytes(c.List));
  EXPECT_EQ(CheckFileList(), c.Want) << c.Title;
}

// The first line gives the count, and exactly that many names must follow, each an existing file.
// With "2", two names pass even if the last has no line end, but one name and an empty line fail.
// Case and the kind of slash do not matter, a trailing blank does. Names that leave the data
// folder or are absolute are refused whether or not such a file exists. A count of 0 with nothing
// after it passes.
INSTANTIATE_TEST_SUITE_P(
    Table, FileList,
    ::testing::Values(
        TListCase{"missing list", nullptr, false},
        TListCase{"empty list", "", false},
        TListCase{"count 0 and nothing listed", "0\r\n", true},
        TListCase{"three files", "3\r\nLayouts\\Traditional.lyb\r\nLangs\\GAME0.txt\r\nMenu\\1-L0.txt\r\n", true},
        TListCase{"last line without its end", "2\r\nLayouts\\Traditional.lyb\r\nLangs\\GAME0.txt", true},
        TListCase{"lone LF line ends", "2\nLayouts\\Traditional.lyb\nLangs\\GAME0.txt\n", true},
        TListCase{"count 3, four files follow",
                  "3\r\nLayouts\\Traditional.lyb\r\nLangs\\GAME0.txt\r\nMenu\\1-L0.txt\r\nFILELIST.TXT.bak\r\n", false},
        TListCase{"count 3, two files follow", "3\r\nLayouts\\Traditional.lyb\r\nLangs\\GAME0.txt\r\n", false},
        TListCase{"count not a number", "three\r\nLayouts\\Traditional.lyb\r\n", false},
        TListCase{"negative count", "-1\r\n", false},
        TListCase{"count beyond 32 bits", "99999999999\r\n", false},
        TListCase{"a listed file missing",
                  "3\r\nLayouts\\Traditional.lyb\r\nLangs\\GAME1.txt\r\nMenu\\1-L0.txt\r\n", false},
        TListCase{"first of three missing",
                  "3\r\nLayouts\\Gone.lyb\r\nLangs\\GAME0.txt\r\nMenu\\1-L0.txt\r\n", false},
        TListCase{"names in mixed case", "3\r\nLAYOUTS\\traditional.LYB\r\nlangs\\game0.TXT\r\nmenu\\1-l0.txt\r\n", true},
        TListCase{"slashes instead of backslashes", "1\r\nLayouts/Traditional.lyb\r\n", true},
        TListCase{"a folder is not a file", "1\r\nMusic\\Folder.ogg\r\n", false},
        TListCase{"an empty line", "2\r\nLayouts\\Traditional.lyb\r\n\r\n", false},
        TListCase{"names are not trimmed", "1\r\nLayouts\\Traditional.lyb \r\n", false},
        TListCase{"a name outside the data folder", "1\r\n..\\outside.txt\r\n", false},
        TListCase{"an absolute name", "1\r\n/etc/hostname\r\n", false},
        TListCase{"count with leading blanks", " 1\r\nLayouts\\Traditional.lyb\r\n", true}),
    [](const ::testing::TestParamInfo<TListCase>& i) { return "Case" + std::to_string(i.index); });

// A first line that is no number is read as 999999 and not refused outright. A list with exactly
// that many names therefore passes, while the table's "three" row fails because only one name
// follows. The same file is named on every line, so this also shows that duplicates are accepted.
TEST(FileListFile, NotANumberCountsAs999999) {
  qt::TScratchDir dir;
  qt::WriteRaw("a.txt", Bytes("x"));
  std::string list = "many\r\n";
  for (int i = 0; i < 999999; ++i) list += "a.txt\r\n";
  qt::WriteScrambled("FILELIST.TXT", Bytes(list));
  EXPECT_TRUE(CheckFileList());
}

TEST(FileListFile, TheShippedDataFolderPasses) {
  const std::filesystem::path data = QUILLORY_DATA_DIR;
  // Checked before the current folder is changed, so a skipped run has nothing to put back.
  if (!std::filesystem::exists(data / "FILELIST.TXT")) GTEST_SKIP() << "no data folder built";
  const auto previous = std::filesystem::current_path();
  // CheckFileList takes no path and works from the current folder.
  std::filesystem::current_path(data);
  const bool ok = CheckFileList();
  // The old folder is put back before the result is judged, so later tests start where they expect
  // to.
  std::filesystem::current_path(previous);
  EXPECT_TRUE(ok);
}

// The name exists here but cannot be read as a file, and that must give false, not an exception.
TEST(FileListFile, AListAFolderStandsInForFails) {
  qt::TScratchDir dir;
  std::filesystem::create_directories("FILELIST.TXT");
  EXPECT_FALSE(CheckFileList());
}

// ---------------------------------------------------------------- display and sound

class TQueryDisplay : public IDisplay {
 public:
  int Depth = 24;
  // Both the screen size and the largest mode that DisplayModeExists accepts.
  int MaxW = 1024, MaxH = 768;
  // Makes the two queries under test throw; the screen size is still answered.
  bool Throw = false;
  int ScreenWidth() override { return MaxW; }
  int ScreenHeight() override { return MaxH; }
  int ColorDepth() override {
    if (Throw) throw std::runtime_error("no answer");
    return Depth;
  }
  bool DisplayModeExists(int w, int h) override {
    if (Throw) throw std::runtime_error("no answer");
    // The limits are inclusive: 1024 x 768 exists, 1025 x 768 does not.
    return w <= MaxW && h <= MaxH;
  }
  // From here on the overrides only make the class concrete; the queries under test do not depend
  // on them.
  void ShowSplash(const TBitmap32&, int, int) override {}
  void CloseSplash() override {}
  void CreateMainWindow(const std::string&, int, int) override {}
  void ShowMainWindow() override {}
  void HideMainWindow() override {}
  bool MainWindowShown() override { return false; }
  void SetFullscreen(bool) override {}
  void SetWindowIcon(const TBitmap32&) override {}
  void SetCursorPicture(int, const TBitmap32&, int, int) override {}
  void SetCursor(int) override {}
  void Present(const TBitmap32&, const TOverlay&, const std::vector<TRectI>&) override {}
  bool PollEvent(TInputEvent&) override { return false; }
  void WaitUntil(std::uint64_t) override {}
  std::uint64_t NowMs() override { return 0; }
  void SetTextInput(bool) override {}
  void ShowErrorBox(const std::string&, const std::string&) override {}
};

// Previous is read when the guard is built, so the guard has to be declared before the first
// SetDisplay of a test.
struct TDisplayGuard {
  IDisplay* Previous = Display();
  ~TDisplayGuard() { SetDisplay(Previous); }
};

// Having no display is a normal state: the queries answer 0 and false.
TEST(DisplayQueries, WithoutADisplay) {
  TDisplayGuard g;
  SetDisplay(nullptr);
  EXPECT_EQ(GetColorDepth(), 0);
  EXPECT_FALSE(DisplayModeExists(800, 600));
}

TEST(DisplayQueries, ThroughTheDisplay) {
  TDisplayGuard g;
  TQueryDisplay d;
  SetDisplay(&d);
  EXPECT_EQ(GetColorDepth(), 24);
  d.Depth = 32;
  EXPECT_EQ(GetColorDepth(), 32);
  d.Depth = 300;  // out of a byte's range: clamped
  EXPECT_EQ(GetColorDepth(), 255);
  // The low end is clamped too: -5 becomes 0 and does not wrap to 251, as a plain cast to a byte
  // would.
  d.Depth = -5;
  EXPECT_EQ(GetColorDepth(), 0);
  EXPECT_TRUE(DisplayModeExists(800, 600));
  EXPECT_TRUE(DisplayModeExists(1024, 768));
  EXPECT_FALSE(DisplayModeExists(1025, 768));
  // The same display now has smaller limits, and the answer follows at once, so no earlier answer
  // may be kept.
  d.MaxW = 640;
  d.MaxH = 480;
  EXPECT_FALSE(DisplayModeExists(800, 600));
  // An exception from the display must not reach the caller. 640 x 480 fits the limits just set,
  // so the false below can only come from the exception.
  d.Throw = true;
  EXPECT_EQ(GetColorDepth(), 0);
  EXPECT_FALSE(DisplayModeExists(640, 480));
}

bool ProbeYes() { return true; }
bool ProbeNo() { return false; }
bool ProbeThrows() { throw std::runtime_error("audio subsystem failed"); }

// Needs the probe as the program starts with it, which is why the next test puts the previous one
// back.
TEST(SoundDevice, TheSdlLayerAnswersByDefault) {
  EXPECT_EQ(GetSoundDeviceProbe(), &AudioOutputPresent);
  // Under SDL's dummy audio driver the default output opens.
  EXPECT_EQ(SoundDevicePresent(), AudioOutputPresent());
}

// No probe, a "no" and an exception all count as no sound device; only a plain "yes" gives true.
// EXPECT is used throughout, so a failed check still reaches the line that restores the probe.
TEST(SoundDevice, AsTheProbeAnswers) {
  const TSoundDeviceProbe previous = GetSoundDeviceProbe();
  SetSoundDeviceProbe(nullptr);
  EXPECT_FALSE(SoundDevicePresent());
  SetSoundDeviceProbe(&ProbeYes);
  EXPECT_TRUE(SoundDevicePresent());
  SetSoundDeviceProbe(&ProbeNo);
  EXPECT_FALSE(SoundDevicePresent());
  SetSoundDeviceProbe(&ProbeThrows);
  EXPECT_FALSE(SoundDevicePresent());
  SetSoundDeviceProbe(previous);
}

}  // namespace
