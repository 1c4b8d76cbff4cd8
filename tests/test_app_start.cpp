// The game start with bad per-user files and broken assets, through the real
// form creation and exit with a copy of the shipped data folder: whatever a
// step of the start fails on, the frame loop runs, the first menu opens, the
// failure is reported once, the settings name only what loads, and the game
// in progress is resumed or left on disk as it was.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>

#include "app/Startup.h"
#include "app/u_CheckSystem2D.h"
#include "game/u_MahJonggFiles.h"
#include "menus/u_Global.h"
#include "platform/Convert.h"
#include "platform/FileSys.h"
#include "services/u_Encrypt.h"
#include "tests/test_app_support.h"

using namespace q;
namespace fs = std::filesystem;

namespace qt {
namespace {

TStringList ReadLines(const std::string& File) {
  TStringList l;
  LoadScrambledLines(File, sdUnscramble, l, ScrambleKey);
  return l;
}

void WriteLines(const std::string& File, const TStringList& Lines) {
  SaveScrambledLines(File, sdScramble, Lines, ScrambleKey);
}

// Every problem reported so far, one a line.
std::string Reports() {
  std::string all;
  for (const std::string& p : ReportedProblems()) all += "reported: " + p + "\n";
  return all;
}

// Line b of a saved game: the last line of its tiles and history.
std::size_t LastDealLine(const TStringList& Saved) {
  const std::size_t n = std::stoul(Saved.at(5));
  return 10 + 5 * n + 3 * std::stoul(Saved.at(10 + 5 * n));
}

class AppStartTest : public ::testing::Test {
 public:
  void SetUp() override {
    SetSoundDeviceProbe(nullptr);
    // No sound card here: rows with a sound output use SDL's dummy driver.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("LANG", "en_GB.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    display.UseForFrameTimer();
    // A copy of the shipped data folder with two broken assets beside the
    // shipped ones: the tile set "Broken" (its configuration, no pictures) and
    // the board "NoCrd" (its picture, no configuration).
    exe = dir.Path() / "exe";
    fs::create_directories(exe);
    fs::copy(fs::path(QUILLORY_DATA_DIR), exe / "DATAS", fs::copy_options::recursive);
    const fs::path cwd = fs::current_path();
    fs::current_path(exe / "DATAS");
    ScrambleKey = BuildScrambleKey;
    WriteLines("TileSets\\Broken.crd", ReadLines("TileSets\\MahJongg.crd"));
    WriteScrambled("Boards\\NoCrd.KQG", LoadScrambledFile("Boards\\Purple.KQG", sdUnscramble, ScrambleKey)->Bytes);
    fs::current_path(cwd);
  }
  void TearDown() override {
    ResetMahJonggView();
    ::unsetenv("XDG_DATA_HOME");
  }

  // A fresh per-user folder of its own.
  void NewHome(const std::string& Name) {
    xdg = dir.Path() / Name;
    fs::create_directories(xdg);
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  }
  std::string User(const std::string& Rel) const { return UserFolder + Rel; }

  // The real start: the main block's checks, the real hooks, the form's
  // creation (traced); an error out of it is a failure of the test.
  void Start(void (*Trace)(const char*) = nullptr) {
    ResetEverything();
    StartupOptions = TStartupOptions{true, 12345};
    ASSERT_TRUE(StartupChecks(exe.string()));
    InstallMainHooks();
    MainHooks.TraceStep = Trace;
    display.CreateMainWindow("Quillory", 800, 600);
    EXPECT_NO_THROW(FormCreate());
  }

  // A first run that leaves a game in progress: one pair taken, the player
  // named, the exit written.
  void FirstRun(bool& Done) {
    Done = false;
    Start();
    ASSERT_TRUE(MainState.Created);
    TakeAPair();
    ASSERT_EQ(UndoCount, 1);
    NameEntry = "Zoe";
    FormCloseQuery();
    ASSERT_TRUE(fs::exists(xdg / "Kiru" / "Quillory" / "SAVED" / "LASTGAME.SVE"));
    Done = true;
  }

  // The first free pair taken, as a player would.
  static void TakeAPair() {
    std::uint16_t a = 0, b = 0;
    for (int i = 1; i <= TileCount && !b; ++i)
      for (int j = i + 1; j <= TileCount && !b; ++j)
        if (Tiles[i].Face > 0 && Tiles[j].Face > 0 && Tiles[i].Free && Tiles[j].Free && Matching(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)))
          a = static_cast<std::uint16_t>(i), b = static_cast<std::uint16_t>(j);
    ASSERT_NE(b, 0);
    const std::uint16_t undo = UndoCount;
    SelectionState.SelectedTile = a;
    SelectionState.SecondTile = b;
    TrySelectionMatch();
    ASSERT_EQ(UndoCount, undo + 1);
  }

  // A shipped music file replaced by bytes that are not music.
  void NoiseForMusic(const char* Name) {
    const fs::path cwd = fs::current_path();
    fs::current_path(exe / "DATAS");
    const std::string text = "These bytes are no music of any kind, only words in a file.";
    WriteScrambled(std::string("Music\\") + Name + ".ogg", std::vector<std::uint8_t>(text.begin(), text.end()));
    fs::current_path(cwd);
  }

  // A few frames of the loop, behind the open menu.
  void RunFrames() {
    const std::uint32_t clock = GameClock;
    const std::uint64_t frames = LoopState.FramesRun;
    for (int k = 0; k < 5; ++k) {
      display.NowUs += 17'000;
      RunFrame();
    }
    EXPECT_EQ(LoopState.FramesRun, frames + 5);
    EXPECT_GT(GameClock, clock) << "the frames advance the game clock";
  }

  // The model holds the deal of the saved game's lines.
  void ExpectDealOf(const TStringList& Saved) {
    const int n = std::stoi(Saved.at(5));
    ASSERT_EQ(TileCount, n);
    int same = 0;
    for (int i = 1; i <= n; ++i) {
      const TTile& t = Tiles[i];
      const std::size_t l = 5 * static_cast<std::size_t>(i) + 5;
      same += t.Face == std::stoi(Saved[l]) && t.X == std::stoi(Saved[l + 1]) && t.Y == std::stoi(Saved[l + 2]) &&
              t.Layer == std::stoi(Saved[l + 3]);
    }
    EXPECT_EQ(same, n) << "tiles as saved";
    EXPECT_EQ(Score, std::stoi(Saved[6]));
    EXPECT_EQ(UndoCount, std::stoi(Saved.at(10 + 5 * static_cast<std::size_t>(n))));
  }

  TScratchDir dir;
  fs::path exe, xdg;
  TFakeDisplay display;
};

// One bad input per row. The first run leaves a game in progress and the
// settings; the row spoils one file; the second start must resume the game
// behind the open menu with frames running and one report, its exit must
// write settings that name what loads and the same deal; a third start then
// runs without a word.
TEST_F(AppStartTest, ABadFileOrAssetNeverStopsTheStart) {
  struct Row {
    const char* what;
    std::function<void(AppStartTest&)> spoil;
    bool noAccess = false;  // the second start runs without the file-access overrides
    bool sound = false;     // the machine has a sound output (the real mixer, SDL's dummy driver)
    const char* said = "";  // what the report says
  };
  const auto cfgLine = [](std::size_t Line, std::string Value) {
    return [Line, Value](AppStartTest& T) {
      TStringList l = ReadLines(T.User("GAME.CFG"));
      l.at(Line) = Value;
      WriteLines(T.User("GAME.CFG"), l);
    };
  };
  const auto savedLine = [](std::size_t Line, std::string Value) {
    return [Line, Value](AppStartTest& T) {
      TStringList l = ReadLines(T.User("SAVED\\LASTGAME.SVE"));
      l.at(Line) = Value;
      WriteLines(T.User("SAVED\\LASTGAME.SVE"), l);
    };
  };
  const Row rows[] = {
      {"a favourites file that cannot be opened",
       [](AppStartTest& T) {
         WriteLines(T.User("FavList.lst"), {"Cross", "Traditional"});
         ::chmod((T.xdg / "Kiru" / "Quillory" / "FavList.lst").c_str(), 0);
       },
       true},
      {"GAME.CFG naming a tile set without its pictures", cfgLine(0, "Broken")},
      {"GAME.CFG naming a board without its configuration", cfgLine(2, "NoCrd")},
      {"the saved game naming a tile set without its pictures", savedLine(0, "Broken")},
      {"the saved game naming a board without its configuration", savedLine(1, "NoCrd")},
      {"the saved game naming a board outside its folder", savedLine(1, "..\\Boards\\Purple")},
      {"GAME.CFG and the saved game naming music that does not decode",
       [cfgLine, savedLine](AppStartTest& T) {
         T.NoiseForMusic("Noise");
         cfgLine(3, "Noise")(T);
         savedLine(2, "Noise")(T);
       },
       false, true},
      {"the saved game naming music that is not installed", savedLine(2, "Nope"), false, true},
      {"the saved game naming music that is not installed, no sound output", savedLine(2, "Nope")},
      {"GAME.CFG naming a tile set outside its folder", cfgLine(0, "..\\TileSets\\MahJongg"), false, false,
       "names the tile set \"..\\TileSets\\MahJongg\", which is no plain name; \"MahJongg\" is used"},
      {"GAME.CFG naming music in a folder", cfgLine(3, "Music/Lanterns"), false, false,
       "names the music \"Music/Lanterns\", which is no plain name; \"Autumn\" is used"},
      {"GAME.CFG naming a layout outside its folder", cfgLine(1, "..\\LAYOUTS\\Cross"), false, false,
       "names the layout \"..\\LAYOUTS\\Cross\", which is no plain name; \"Traditional\" is used"},
      {"GAME.CFG naming a board outside its folder", cfgLine(2, "..\\Boards\\Purple"), false, false,
       "names the board \"..\\Boards\\Purple\", which is no plain name; \"Purple\" is used"},
      {"the saved game naming music that does not decode, GAME.CFG naming Autumn",
       [savedLine](AppStartTest& T) {
         T.NoiseForMusic("Noise");
         savedLine(2, "Noise")(T);
       },
       false, true, "music \"Noise\" (it does not decode as music)"},
  };
  int home = 0;
  for (const Row& row : rows) [&] {
    SCOPED_TRACE(row.what);
    NewHome("home" + std::to_string(++home));
    SetSoundDeviceProbe(row.sound ? [] { return true; } : TSoundDeviceProbe(nullptr));
    bool firstRun = false;
    FirstRun(firstRun);
    if (!firstRun) return;
    const TStringList before = ReadLines(User("SAVED\\LASTGAME.SVE"));
    row.spoil(*this);
    const TStringList saved = ReadLines(User("SAVED\\LASTGAME.SVE"));

    {
      std::optional<TNoAccessOverride> lowered;
      if (row.noAccess) {
        lowered.emplace();
        if (!Unopenable(xdg / "Kiru" / "Quillory" / "FavList.lst")) {
          ADD_FAILURE() << "the favourites file cannot be made unreadable here";
          return;
        }
      }
      Start();
    }
    EXPECT_TRUE(MainState.Created);
    EXPECT_TRUE(MainState.IdleInstalled);
    EXPECT_TRUE(MenuOpen);
    EXPECT_EQ(MenuScreen, 1);
    EXPECT_EQ(GameState, gsPaused);
    ExpectDealOf(saved);
    EXPECT_EQ(TileSetName, "MahJongg");
    EXPECT_EQ(BoardName, "Purple");
    EXPECT_EQ(MusicName, "Autumn");
    EXPECT_EQ(SoundAvailable, row.sound);
    if (row.sound) {
      EXPECT_NE(MusicStreamHandle, 0u) << "the music in force plays";
    }
    RunFrames();
    EXPECT_EQ(ReportedProblems().size(), 1u) << Reports();
    if (!ReportedProblems().empty()) {
      EXPECT_NE(ReportedProblems()[0].find(row.said), std::string::npos) << Reports();
    }
    // Standard error puts the program's name before each report; the text
    // itself never starts with it.
    for (const std::string& p : ReportedProblems())
      EXPECT_NE(UpperCaseAscii(p).rfind("QUILLORY", 0), 0u) << p;
    ClearReportedProblems();
    FormCloseQuery();
    EXPECT_TRUE(MainState.LoopEnded);

    // The settings name what loads; the saved deal is the same.
    const TStringList cfg = ReadLines(User("GAME.CFG"));
    ASSERT_GE(cfg.size(), 4u);
    EXPECT_EQ(cfg[0], "MahJongg");
    EXPECT_EQ(cfg[1], "Traditional");
    EXPECT_EQ(cfg[2], "Purple");
    EXPECT_EQ(cfg[3], "Autumn");
    const TStringList after = ReadLines(User("SAVED\\LASTGAME.SVE"));
    ASSERT_EQ(after.size(), before.size());
    const std::size_t last = LastDealLine(before);
    EXPECT_TRUE(std::equal(before.begin() + 5, before.begin() + static_cast<long>(last) + 1, after.begin() + 5))
        << "tiles, score, allowances and history as saved";
    EXPECT_EQ(after[0], "MahJongg");
    EXPECT_EQ(after[1], "Purple");
    EXPECT_EQ(after[2], "Autumn");
    if (row.noAccess) {
      // The unreadable favourites are left as they were.
      ::chmod((xdg / "Kiru" / "Quillory" / "FavList.lst").c_str(), 0600);
    }

    // The next start: not a word, the same game again (and the favourites back).
    Start();
    EXPECT_TRUE(ReportedProblems().empty()) << Reports();
    EXPECT_TRUE(MenuOpen);
    ExpectDealOf(saved);
    if (row.noAccess) {
      EXPECT_EQ(FavList, (TStringList{"Cross", "Traditional"}));
    }
    FormCloseQuery();
    SetSoundDeviceProbe(nullptr);
  }();
  SetSoundDeviceProbe(nullptr);
}

std::vector<std::string>& StepsSeen() {
  static std::vector<std::string> s;
  return s;
}

// The exit never writes over (or deletes) a saved game that the start did
// not settle, nor when there is no deal: the file stays byte for byte.
TEST_F(AppStartTest, TheExitLeavesASavedGameTheStartDidNotSettle) {
  struct Row {
    const char* what;
    std::function<void(AppStartTest&)> spoil;  // before the second start
    void (*trace)(const char*);
    bool noAccess;
    bool gameOver;  // the exit comes in the game-over state
    std::size_t reports;
  };
  const auto stopAtLoadGame = [](const char* Step) {
    StepsSeen().push_back(Step);
    if (std::string(Step) == "LoadGame") throw std::runtime_error("the start stops here");
  };
  const Row rows[] = {
      {"the start stops before LoadGame", nullptr, stopAtLoadGame, false, false, 0},
      {"the start stops before LoadGame, the exit after a game over", nullptr, stopAtLoadGame, false, true, 0},
      {"the saved game cannot be opened",
       [](AppStartTest& T) { ::chmod((T.xdg / "Kiru" / "Quillory" / "SAVED" / "LASTGAME.SVE").c_str(), 0); },
       nullptr, true, false, 1},
      {"no layout loads, and the saved game's layout is gone",
       [](AppStartTest& T) {
         // Traditional is damaged (a copy of the data folder of its own),
         // and the saved game names a layout that is not installed.
         const fs::path datas = T.exe / "DATAS";
         T.exe = T.dir.Path() / "exe-nolayout";
         fs::create_directories(T.exe);
         fs::copy(datas, T.exe / "DATAS", fs::copy_options::recursive);
         std::ofstream(T.exe / "DATAS" / "LAYOUTS" / "Traditional.lyb", std::ios::binary | std::ios::trunc) << "x";
         TStringList l = ReadLines(T.User("SAVED\\LASTGAME.SVE"));
         l.at(4) = "Gone";
         WriteLines(T.User("SAVED\\LASTGAME.SVE"), l);
       },
       nullptr, false, true, 1},
  };
  int home = 0;
  for (const Row& row : rows) [&] {
    SCOPED_TRACE(row.what);
    NewHome("keep" + std::to_string(++home));
    exe = dir.Path() / "exe";
    bool firstRun = false;
    FirstRun(firstRun);
    if (!firstRun) return;
    if (row.spoil) row.spoil(*this);
    const fs::path file = xdg / "Kiru" / "Quillory" / "SAVED" / "LASTGAME.SVE";
    const std::vector<std::uint8_t> bytes = ReadRaw(file);
    StepsSeen().clear();
    {
      std::optional<TNoAccessOverride> lowered;
      if (row.noAccess) {
        lowered.emplace();
        if (!Unopenable(file)) {
          ADD_FAILURE() << "the saved game cannot be made unreadable here";
          return;
        }
      }
      if (row.trace) {
        ResetEverything();
        StartupOptions = TStartupOptions{true, 12345};
        ASSERT_TRUE(StartupChecks(exe.string()));
        InstallMainHooks();
        MainHooks.TraceStep = row.trace;
        display.CreateMainWindow("Quillory", 800, 600);
        EXPECT_THROW(FormCreate(), std::runtime_error);
        EXPECT_EQ(StepsSeen().back(), "LoadGame");
      } else {
        Start();
        EXPECT_TRUE(MainState.IdleInstalled);
        EXPECT_TRUE(MenuOpen);
        RunFrames();
        if (TileCount == 0) {
          // Played without a layout: nothing to win, no record.
          ToggleMenu(false);
          RunFrames();
          EXPECT_EQ(GameState, gsPlaying);
          EXPECT_FALSE(fs::exists(xdg / "Kiru" / "Quillory" / "HISCORE" / "Traditional.hi"));
        }
      }
      EXPECT_EQ(ReportedProblems().size(), row.reports) << Reports();
      if (row.gameOver) GameState = gsGameOver;
      FormCloseQuery();
    }
    EXPECT_TRUE(MainState.LoopEnded);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(ReadRaw(file) == bytes) << "the saved game on disk is as it was";
  }();
}

// A game of another build (another scramble key) than its data folder reads
// only bytes from it: the installation message it shows is its own
// built-in text, not those bytes.
TEST_F(AppStartTest, ADataFolderOfAnotherKeyGivesTheBuiltInMessage) {
  NewHome("otherkey");
  const fs::path cwd = fs::current_path();
  fs::current_path(exe / "DATAS");
  for (const char* f : {"FILELIST.TXT", "Langs\\SPLASH0.txt", "Langs\\SPLASH1.txt", "Langs\\SPLASH.txt"}) {
    const TStringList l = ReadLines(f);
    SaveScrambledLines(f, sdScramble, l, BuildScrambleKey + 1);
  }
  fs::current_path(cwd);
  ResetEverything();
  display.ErrorBoxes.clear();
  EXPECT_FALSE(StartupChecks(exe.string()));
  ASSERT_EQ(display.ErrorBoxes.size(), 1u);
  EXPECT_EQ(display.ErrorBoxes[0].second,
            "The installation of Quillory is incomplete.\r\nPlease install the game again.");
}

// A SAVED folder that can be entered and written but not listed still gives
// the saved game back, and the exit saves it again; one that cannot even be
// entered cannot say whether a saved game is there: the start plays a new
// deal and says so, and the exit leaves the file as it is.
TEST_F(AppStartTest, ASavedFolderThatCannotBeListedLosesNothing) {
  struct Row {
    const char* what;
    mode_t mode;
    bool resumed;
    std::size_t reports;  // the start's, then the exit's
  };
  const Row rows[] = {
      {"entered and written, not listed", 0311, true, 0},
      {"not entered", 0200, false, 2},
  };
  int home = 0;
  for (const Row& row : rows) [&] {
    SCOPED_TRACE(row.what);
    NewHome("saved" + std::to_string(++home));
    bool firstRun = false;
    FirstRun(firstRun);
    if (!firstRun) return;
    const fs::path folder = xdg / "Kiru" / "Quillory" / "SAVED", file = folder / "LASTGAME.SVE";
    const TStringList saved = ReadLines(User("SAVED\\LASTGAME.SVE"));
    const std::vector<std::uint8_t> bytes = ReadRaw(file);
    ::chmod(folder.c_str(), row.mode);
    {
      TNoAccessOverride lowered;
      if (DIR* d = ::opendir(folder.c_str())) {
        ::closedir(d);
        ::chmod(folder.c_str(), 0700);
        ADD_FAILURE() << "the folder cannot be made unlistable here";
        return;
      }
      Start();
      ASSERT_TRUE(MainState.Created);
      if (row.resumed) ExpectDealOf(saved);
      EXPECT_EQ(ReportedProblems().size(), row.reports / 2) << Reports();
      RunFrames();
      FormCloseQuery();
      EXPECT_EQ(ReportedProblems().size(), row.reports) << Reports();
    }
    ::chmod(folder.c_str(), 0700);
    if (row.resumed) {
      const TStringList after = ReadLines(User("SAVED\\LASTGAME.SVE"));
      const std::size_t last = LastDealLine(saved);
      ASSERT_EQ(after.size(), saved.size());
      EXPECT_TRUE(std::equal(saved.begin() + 5, saved.begin() + static_cast<long>(last) + 1, after.begin() + 5))
          << "the same deal saved again";
    } else {
      EXPECT_TRUE(ReadRaw(file) == bytes) << "the saved game on disk is as it was";
    }
  }();
}

// What costs the player something reaches the window: the start shows one
// box that lists every such problem it met, the exit one more for what it
// cannot keep; what loses nothing stays on standard error.
TEST_F(AppStartTest, WhatCostsThePlayerIsShownInOneBox) {
  struct Row {
    const char* what;
    std::function<void(AppStartTest&)> spoil;
    bool noAccess;                      // the second start runs without the file-access overrides
    std::vector<const char*> startBox;  // what the start's box says, problem by problem
    const char* exitBox;                // what the exit's box says ("" for none)
    bool sound = false;                 // the machine has a sound output
  };
  const auto unreadableSave = [](AppStartTest& T) {
    ::chmod((T.xdg / "Kiru" / "Quillory" / "SAVED" / "LASTGAME.SVE").c_str(), 0);
  };
  const auto damagedMode = [](AppStartTest& T) {
    TStringList l = ReadLines(T.User("GAME.CFG"));
    l.at(8) = "\x01seven";
    WriteLines(T.User("GAME.CFG"), l);
  };
  const Row rows[] = {
      {"nothing wrong", nullptr, false, {}, ""},
      {"a saved game that cannot be read", unreadableSave, true,
       {"could not be read (Cannot open file"}, "The game in progress is not saved"},
      {"and settings damaged at their mode",
       [=](AppStartTest& T) {
         unreadableSave(T);
         damagedMode(T);
       },
       true, {"is damaged at line 9: '\\x01seven' is not a number", "could not be read (Cannot open file"},
       "The game in progress is not saved"},
      {"a damaged record table",
       [](AppStartTest& T) {
         TStringList l = EncodeHiScores(THiScoreTable{}, THiScoreNames{});
         l[0] = "many";
         WriteLines(T.User("HiScore\\Traditional.hi"), l);
       },
       false, {"1 entry could not be read and starts empty"}, ""},
      {"a favourites line that names no layout",
       [](AppStartTest& T) { WriteLines(T.User("FavList.lst"), {"Cross", "a/b"}); }, false, {}, ""},
      {"a saved game that cannot be read, and music that does not decode",
       [=](AppStartTest& T) {
         unreadableSave(T);
         T.NoiseForMusic("Noise");
         TStringList l = ReadLines(T.User("GAME.CFG"));
         l.at(3) = "Noise";
         WriteLines(T.User("GAME.CFG"), l);
       },
       true, {"loading the music: The music file", "could not be read (Cannot open file"},
       "The game in progress is not saved", true},
  };
  int home = 0;
  for (const Row& row : rows) [&] {
    SCOPED_TRACE(row.what);
    NewHome("box" + std::to_string(++home));
    SetSoundDeviceProbe(row.sound ? [] { return true; } : TSoundDeviceProbe(nullptr));
    bool firstRun = false;
    FirstRun(firstRun);
    if (!firstRun) return;
    if (row.spoil) row.spoil(*this);
    display.ErrorBoxes.clear();
    {
      std::optional<TNoAccessOverride> lowered;
      if (row.noAccess) lowered.emplace();
      Start();
    }
    ::chmod((xdg / "Kiru" / "Quillory" / "SAVED" / "LASTGAME.SVE").c_str(), 0600);
    ASSERT_TRUE(MainState.Created);
    if (row.startBox.empty()) {
      EXPECT_TRUE(display.ErrorBoxes.empty()) << display.ErrorBoxes.front().second;
    } else {
      ASSERT_EQ(display.ErrorBoxes.size(), 1u) << Reports();
      const std::string& box = display.ErrorBoxes[0].second;
      std::size_t at = 0;
      for (const char* said : row.startBox) {
        const std::size_t found = box.find(said, at);
        EXPECT_NE(found, std::string::npos) << said << " in: " << box;
        at = found == std::string::npos ? at : found;
      }
    }
    display.ErrorBoxes.clear();
    RunFrames();
    EXPECT_TRUE(display.ErrorBoxes.empty());
    FormCloseQuery();
    if (*row.exitBox) {
      ASSERT_EQ(display.ErrorBoxes.size(), 1u) << Reports();
      EXPECT_NE(display.ErrorBoxes[0].second.find(row.exitBox), std::string::npos) << display.ErrorBoxes[0].second;
    } else {
      EXPECT_TRUE(display.ErrorBoxes.empty()) << display.ErrorBoxes.front().second;
    }
  }();
  SetSoundDeviceProbe(nullptr);
}

// Music that does not decode reaches the player the same way when it is
// chosen in the settings as at the start: a box, Autumn in its place.
TEST_F(AppStartTest, MusicThatDoesNotDecodeIsShownWhenApplied) {
  NewHome("applymusic");
  SetSoundDeviceProbe([] { return true; });
  NoiseForMusic("Noise");
  Start();
  ASSERT_TRUE(MainState.Created);
  display.ErrorBoxes.clear();
  MenuScreen = 10;
  BuildMenuScreen(10);
  TListBox& music = MenuForm.ListBox3;
  const auto& items = music.Items();
  const auto it = std::find(items.begin(), items.end(), "Noise");
  ASSERT_NE(it, items.end());
  music.SetItemIndex(static_cast<int>(it - items.begin()));
  DoMenuAction(10, 1);
  RunFrames();
  ASSERT_EQ(display.ErrorBoxes.size(), 1u) << Reports();
  EXPECT_NE(display.ErrorBoxes[0].second.find("loading the music: The music file"), std::string::npos)
      << display.ErrorBoxes[0].second;
  EXPECT_EQ(MusicName, "Autumn");
  FormCloseQuery();
  SetSoundDeviceProbe(nullptr);
}

// A saved game whose layout file is there but does not load is not resumed
// on it: the start deals the layout that loaded and says so, a new game
// deals that layout again, the exit names it in the settings, and the saved
// game stays on disk as it was.
TEST_F(AppStartTest, ASavedGameOnALayoutThatDoesNotLoadIsKeptOnDisk) {
  NewHome("damagedlayout");
  bool firstRun = false;
  FirstRun(firstRun);
  if (!firstRun) return;
  // A second first run, on Cross.
  TStringList cfg = ReadLines(User("GAME.CFG"));
  cfg.at(1) = "Cross";
  WriteLines(User("GAME.CFG"), cfg);
  fs::remove(xdg / "Kiru" / "Quillory" / "SAVED" / "LASTGAME.SVE");
  FirstRun(firstRun);
  if (!firstRun) return;
  ASSERT_EQ(ReadLines(User("SAVED\\LASTGAME.SVE")).at(4), "Cross");
  const fs::path file = xdg / "Kiru" / "Quillory" / "SAVED" / "LASTGAME.SVE";
  const std::vector<std::uint8_t> bytes = ReadRaw(file);
  // Cross.lyb cut short.
  const fs::path cross = exe / "DATAS" / "LAYOUTS" / "Cross.lyb";
  std::vector<std::uint8_t> lyb = ReadRaw(cross);
  lyb.resize(lyb.size() / 2);
  WriteRaw(cross, lyb);
  display.ErrorBoxes.clear();
  Start();
  ASSERT_TRUE(MainState.Created);
  EXPECT_EQ(LayoutName, "Traditional");
  EXPECT_EQ(TileCount, 144);
  EXPECT_EQ(UndoCount, 0) << "not the saved deal";
  ASSERT_EQ(display.ErrorBoxes.size(), 1u) << Reports();
  EXPECT_NE(display.ErrorBoxes[0].second.find("cannot be resumed: Layout \""), std::string::npos)
      << display.ErrorBoxes[0].second;
  RunFrames();
  FormCloseQuery();
  EXPECT_TRUE(ReadRaw(file) == bytes) << "the saved game on disk is as it was";
  EXPECT_EQ(ReadLines(User("GAME.CFG")).at(1), "Traditional");
  // Once more; a new game deals the layout that loaded, and as the player's
  // own it is saved.
  Start();
  EXPECT_EQ(UndoCount, 0) << "not the saved deal";
  DoMenuAction(1, 1);
  EXPECT_EQ(LayoutName, "Traditional");
  EXPECT_EQ(TileCount, 144);
  RunFrames();
  FormCloseQuery();
  EXPECT_EQ(ReadLines(User("SAVED\\LASTGAME.SVE")).at(4), "Traditional");
}

// A game that the player starts is the game in progress: the exit keeps it
// whatever the start met. A saved game that the start could not read is kept
// on disk as long as only the start's own deal was played, and the exit says
// so, naming the file.
TEST_F(AppStartTest, AGameThePlayerStartsIsKept) {
  enum TPlay { PlayOn, NewGameFromMenu, TakeAndGoBack };
  struct Row {
    const char* what;
    TPlay play;
    bool saved;  // the exit writes the game played
  };
  const Row rows[] = {
      {"New game from the menu", NewGameFromMenu, true},
      {"Take and go back on the game screen", TakeAndGoBack, true},
      {"played on in the start's own deal", PlayOn, false},
  };
  int home = 0;
  for (const Row& row : rows) [&] {
    SCOPED_TRACE(row.what);
    NewHome("player" + std::to_string(++home));
    bool firstRun = false;
    FirstRun(firstRun);
    if (!firstRun) return;
    const fs::path file = xdg / "Kiru" / "Quillory" / "SAVED" / "LASTGAME.SVE";
    const std::vector<std::uint8_t> bytes = ReadRaw(file);
    ::chmod(file.c_str(), 0);
    {
      TNoAccessOverride lowered;
      if (!Unopenable(file)) {
        ADD_FAILURE() << "the saved game cannot be made unreadable here";
        return;
      }
      Start();
      ASSERT_TRUE(MainState.Created);
      EXPECT_EQ(ReportedProblems().size(), 1u) << Reports();
      ClearReportedProblems();
    }
    ::chmod(file.c_str(), 0600);  // readable again before the exit
    if (row.play == NewGameFromMenu) {
      DoMenuAction(1, 1);
    } else if (row.play == TakeAndGoBack) {
      MenuScreen = 2;
      BuildMenuScreen(2);
      DoMenuAction(2, 2);
      ToggleMenu(false);
    } else {
      ToggleMenu(false);
    }
    RunFrames();
    TakeAPair();
    TakeAPair();
    RunFrames();
    FormCloseQuery();
    ASSERT_TRUE(fs::exists(file));
    if (row.saved) {
      EXPECT_TRUE(ReportedProblems().empty()) << Reports();
      ExpectDealOf(ReadLines(User("SAVED\\LASTGAME.SVE")));
      EXPECT_EQ(UndoCount, 2);
    } else {
      EXPECT_TRUE(ReadRaw(file) == bytes) << "the saved game on disk is as it was";
      ASSERT_EQ(ReportedProblems().size(), 1u) << Reports();
      EXPECT_NE(ReportedProblems()[0].find("\"" + file.string() + "\""), std::string::npos) << Reports();
    }
  }();
}

// No saved game, and GAME.CFG names a layout whose file cannot be read: the
// start deals "Traditional" (one report), the exit keeps that game, and the
// settings name the layout that was dealt.
TEST_F(AppStartTest, ALayoutThatCannotBeReadGivesTraditional) {
  NewHome("layout");
  bool firstRun = false;
  FirstRun(firstRun);
  if (!firstRun) return;
  fs::remove(xdg / "Kiru" / "Quillory" / "SAVED" / "LASTGAME.SVE");
  TStringList cfg = ReadLines(User("GAME.CFG"));
  cfg.at(1) = "Cross";
  WriteLines(User("GAME.CFG"), cfg);
  const fs::path cross = exe / "DATAS" / "LAYOUTS" / "Cross.lyb";
  ::chmod(cross.c_str(), 0);
  {
    TNoAccessOverride lowered;
    if (!Unopenable(cross)) {
      ::chmod(cross.c_str(), 0644);
      ADD_FAILURE() << "the layout cannot be made unreadable here";
      return;
    }
    Start();
  }
  ::chmod(cross.c_str(), 0644);
  ASSERT_TRUE(MainState.Created);
  ASSERT_EQ(ReportedProblems().size(), 1u) << Reports();
  // Named as a layout, as a damaged one is.
  EXPECT_EQ(ReportedProblems()[0].rfind("Layout \"" + cross.string() + "\" cannot be read: Permission denied", 0), 0u)
      << Reports();
  EXPECT_EQ(LayoutName, "Traditional");
  ASSERT_GT(TileCount, 0);
  EXPECT_TRUE(MenuOpen);
  ToggleMenu(false);
  RunFrames();
  TakeAPair();
  ClearReportedProblems();
  FormCloseQuery();
  EXPECT_TRUE(ReportedProblems().empty()) << Reports();
  const TStringList saved = ReadLines(User("SAVED\\LASTGAME.SVE"));
  EXPECT_EQ(saved.at(4), "Traditional");
  ExpectDealOf(saved);
  EXPECT_EQ(ReadLines(User("GAME.CFG")).at(1), "Traditional");
}

}  // namespace
}  // namespace qt

namespace qt {
namespace {

// Nothing of the tile sets loads (the default's face picture is damaged), so
// no board either: the game still starts behind its menu, runs its frames in
// play and behind the menu, and its exit names the defaults.
TEST_F(AppStartTest, NoTileSetAtAllStillGivesTheMenuAndTheFrames) {
  NewHome("none");
  std::ofstream(exe / "DATAS" / "TileSets" / "MahJongg.KQG", std::ios::binary | std::ios::trunc) << "x";
  Start();
  EXPECT_FALSE(MahJonggPictures.TileSetLoaded);
  EXPECT_FALSE(MahJonggPictures.BoardLoaded);
  EXPECT_EQ(ReportedProblems().size(), 2u) << Reports();  // the tile set, and the board that needs one
  EXPECT_TRUE(MainState.IdleInstalled);
  EXPECT_TRUE(MenuOpen);
  RunFrames();
  ToggleMenu(false);
  EXPECT_EQ(GameState, gsPlaying);
  RunFrames();
  ToggleMenu(false);
  RunFrames();
  EXPECT_EQ(ReportedProblems().size(), 2u) << Reports();
  FormCloseQuery();
  const TStringList cfg = ReadLines(User("GAME.CFG"));
  ASSERT_GE(cfg.size(), 3u);
  EXPECT_EQ(cfg[0], "MahJongg");
  EXPECT_EQ(cfg[2], "Purple");
}

}  // namespace
}  // namespace qt

namespace qt {
namespace {

// A favourites file read as garbage keeps only names a layout could have, and
// the report counts the lines left out.
TEST(Favourites, OnlyNamesALayoutCouldHaveAreKept) {
  struct Row {
    TStringList stored, kept;
    const char* said;  // "" for no report
  };
  const Row rows[] = {
      {{"Traditional", "Cross"}, {"Cross", "Traditional"}, ""},
      {{"Cross", "..\\Boards\\Purple", "Traditional"}, {"Cross", "Traditional"},
       "The favourites file is damaged: 1 line that names no layout was left out"},
      {{"a/b", "Cross", "c\\d"}, {"Cross"}, "The favourites file is damaged: 2 lines that name no layout were left out"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored.front());
    TScratchDir dir;
    ScrambleKey = BuildScrambleKey;
    UserFolder = dir.Path().string() + "/";
    SetReportEcho(false);
    ClearReportedProblems();
    WriteLines(UserFolder + "FavList.lst", row.stored);
    ReadFavourites();
    EXPECT_EQ(FavList, row.kept);
    if (*row.said) {
      ASSERT_EQ(ReportedProblems().size(), 1u) << Reports();
      EXPECT_EQ(ReportedProblems()[0], row.said);
    } else {
      EXPECT_TRUE(ReportedProblems().empty()) << Reports();
    }
    ClearReportedProblems();
  }
}

// A favourites file cut short (its text ends without a line end) is
// reported as damaged; its last line stays only when it names an installed
// layout.
TEST(Favourites, AFileCutShortIsReported) {
  struct Row {
    std::string text;
    TStringList kept;
    const char* said;  // "" for no report
  };
  const Row rows[] = {
      {"Cross\r\nFortress\r\n", {"Cross", "Fortress"}, ""},
      {"Fortress\r\nCross\r\nFor", {"Cross", "Fortress"},
       "is damaged: it is cut short; its last line \"For\" was left out"},
      {"Fortress\r\nCross", {"Cross", "Fortress"}, "is damaged: it is cut short"},
      {"For", {}, "is damaged: it is cut short; its last line \"For\" was left out"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    TScratchDir dir;
    ScrambleKey = BuildScrambleKey;
    UserFolder = dir.Path().string() + "/";
    WriteRaw("LAYOUTS/Cross.lyb", {1});
    WriteRaw("LAYOUTS/Fortress.lyb", {1});
    SetReportEcho(false);
    ClearReportedProblems();
    WriteScrambled(UserFolder + "FavList.lst", std::vector<std::uint8_t>(row.text.begin(), row.text.end()));
    ReadFavourites();
    EXPECT_EQ(FavList, row.kept);
    if (*row.said) {
      ASSERT_EQ(ReportedProblems().size(), 1u) << Reports();
      EXPECT_NE(ReportedProblems()[0].find(row.said), std::string::npos) << Reports();
    } else {
      EXPECT_TRUE(ReportedProblems().empty()) << Reports();
    }
    ClearReportedProblems();
  }
}

}  // namespace
}  // namespace qt
