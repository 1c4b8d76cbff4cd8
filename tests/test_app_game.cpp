// The main form with the shipped data folder: the order and end state of its
// creation, the exit sequence (also into a per-user folder that cannot be
// written), and a whole game through the real event loop with events pushed
// into a fake display, a fixed seed and the fake's clock.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/Startup.h"
#include "app/u_CheckSystem2D.h"
#include "game/u_MahJonggFiles.h"
#include "menus/u_Global.h"
#include "platform/FileSys.h"
#include "services/u_Encrypt.h"
#include "tests/test_app_support.h"

using namespace q;
namespace fs = std::filesystem;

namespace qt {
namespace {

const std::string ExeFolder = fs::path(QUILLORY_DATA_DIR).parent_path().string();

std::vector<std::string>& Steps() {
  static std::vector<std::string> s;
  return s;
}

class AppGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEverything();
    StartupOptions = TStartupOptions{true, 12345};
    SetSoundDeviceProbeNone();
    xdg = dir.Path() / "xdg";
    fs::create_directories(xdg);
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    ::setenv("LANG", "en_GB.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    display.UseForFrameTimer();
    Steps().clear();
  }
  void TearDown() override {
    ResetMahJonggView();
    ::unsetenv("XDG_DATA_HOME");
  }
  static void SetSoundDeviceProbeNone();
  // The main block's checks, the real hooks, and the form's creation traced.
  void Create() {
    ASSERT_TRUE(StartupChecks(ExeFolder));
    InstallMainHooks();
    MainHooks.TraceStep = [](const char* s) { Steps().push_back(s); };
    display.CreateMainWindow("Quillory", 800, 600);
    FormCreate();
  }
  fs::path UserDir() const { return xdg / "Kiru" / "Quillory"; }
  TScratchDir dir;
  fs::path xdg;
  TFakeDisplay display;
};

void AppGameTest::SetSoundDeviceProbeNone() { SetSoundDeviceProbe(nullptr); }

TEST_F(AppGameTest, CreationOrderAndEndState) {
  Create();
  const std::vector<std::string> expected = {
      "InitSound",      "HiTimer.Init",    "ApplyMenuFont",  "Cursors",      "DisplayModeExists",
      "InitGameDefaults", "LoadGameConfig", "SetGameCursor", "LoadLanguageTexts", "FavList",
      "LoadLayout",     "LoadTileSet",     "LoadBoard",      "LoadSounds",   "LoadMusic",
      "BuildAssetLists", "NewGame",        "InitGraphics",   "SetDisplayMode", "LoadGame",
      "BoardSnapshot",  "HiTimer.Update",  "OnIdle",         "ToggleMenu",   "Created"};
  EXPECT_EQ(Steps(), expected);
  EXPECT_TRUE(ReportedProblems().empty()) << ReportedProblems().front();
  EXPECT_TRUE(MainState.Created);
  EXPECT_TRUE(MainState.IdleInstalled);
  EXPECT_EQ(GameState, gsPaused);
  EXPECT_TRUE(MenuOpen);
  EXPECT_EQ(MenuScreen, 98);  // no player name yet
  EXPECT_FALSE(ResumeFromMenuPaused);
  EXPECT_EQ(GameClock, 255u);
  EXPECT_EQ(PauseStartTime, 255u);
  EXPECT_FALSE(SoundAvailable);
  EXPECT_FALSE(SoundOn);
  EXPECT_EQ(MusicVolume, 153);
  EXPECT_TRUE(FullscreenCapable);
  EXPECT_TRUE(Fullscreen);
  EXPECT_TRUE(display.FullscreenOn);
  EXPECT_EQ(CursorMode, 1);
  EXPECT_EQ(display.CursorIndex, 1);
  EXPECT_EQ(UserFolder, xdg.string() + "\\Kiru\\Quillory\\");
  EXPECT_TRUE(fs::is_directory(UserDir() / "SAVED"));
  EXPECT_TRUE(fs::is_directory(UserDir() / "HISCORE"));
  EXPECT_EQ(TileCount, 144);
  EXPECT_EQ(TilesLeft, 144);
  EXPECT_GT(MovesAvailable, 0);
  EXPECT_FALSE(Texts.empty());
  EXPECT_GT(LayoutsEnd, TileSetsEnd);
  ASSERT_TRUE(BoardSnapshot);
  EXPECT_EQ(BoardSnapshot->Width(), Geometry.BoardArea.Right);
  EXPECT_EQ(SceneBitmap.Width(), 800);
  EXPECT_EQ(display.TextInputOn, true);
}

TEST_F(AppGameTest, NoFullscreenWithoutTheMode) {
  display.HasMode800x600 = false;
  Create();
  EXPECT_FALSE(FullscreenCapable);
  EXPECT_FALSE(Fullscreen);
  EXPECT_FALSE(display.FullscreenOn);
}

TEST_F(AppGameTest, FirstFrameCountsFromTheLastTimerUpdate) {
  ASSERT_TRUE(StartupChecks(ExeFolder));
  InstallMainHooks();
  // Five seconds of loading between the timer's start and its last update.
  MainHooks.TraceStep = [](const char* s) {
    if (std::string(s) == "HiTimer.Update") static_cast<TFakeDisplay*>(Display())->NowUs += 5'000'000;
  };
  FormCreate();
  display.NowUs += 20'000;
  GameIdle();
  EXPECT_EQ(GameClock, 255u + 20u);
}

TEST_F(AppGameTest, ExitWritesTheFilesInOrderAndEnds) {
  Create();
  Steps().clear();
  NameEntry = "  Zoe  ";
  FormCloseQuery();
  const std::vector<std::string> expected = {"OnIdle",       "WriteFirstIntConfig", "FavList",   "SaveGame",
                                             "SaveGameConfig", "SaveUnsavedHiScores", "SetDisplayMode",
                                             "HideForm",     "FreeSounds",          "FreeLists", "FreeGraphics",
                                             "FreeHiTimer",  "SetGameCursor",       "Terminate"};
  EXPECT_EQ(Steps(), expected);
  EXPECT_TRUE(ReportedProblems().empty());
  EXPECT_TRUE(MainState.LoopEnded);
  EXPECT_FALSE(display.WindowShown);
  EXPECT_FALSE(display.FullscreenOn);
  EXPECT_EQ(display.CursorIndex, 0);
  EXPECT_EQ(PlayerName, "Zoe");
  EXPECT_TRUE(fs::exists(UserDir() / "FIRSTINT.CFG"));
  EXPECT_TRUE(fs::exists(UserDir() / "GAME.CFG"));
  EXPECT_TRUE(fs::exists(UserDir() / "SAVED" / "LASTGAME.SVE"));
  EXPECT_FALSE(fs::exists(UserDir() / "FavList.lst"));
  // FIRSTINT.CFG keeps full screen: it was written before the switch back.
  TStringList first;
  LoadScrambledLines(UserFolder + "FIRSTINT.CFG", sdUnscramble, first, ScrambleKey);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], "0");
  EXPECT_EQ(first[1], "-1");  // true, as the settings files write it
  // A second quit is ignored.
  Steps().clear();
  FormCloseQuery();
  QuitGame();
  EXPECT_TRUE(Steps().empty());
}

TEST_F(AppGameTest, ExitAfterTheGameDeletesTheSavedGame) {
  Create();
  FormCloseQuery();
  ASSERT_TRUE(fs::exists(UserDir() / "SAVED" / "LASTGAME.SVE"));
  ResetEverything();
  StartupOptions = TStartupOptions{true, 12345};
  Create();
  GameState = gsGameOver;
  FormCloseQuery();
  EXPECT_FALSE(fs::exists(UserDir() / "SAVED" / "LASTGAME.SVE"));
}

TEST_F(AppGameTest, ExitIntoAnUnwritableFolderStillEnds) {
  Create();
  // The per-user folder is a file now: every write fails.
  const fs::path blocker = dir.Path() / "blocker";
  std::ofstream(blocker) << "x";
  UserFolder = blocker.string() + "\\";
  Fullscreen = true;
  ClearReportedProblems();
  Steps().clear();
  FormCloseQuery();
  EXPECT_TRUE(MainState.LoopEnded);
  EXPECT_EQ(Steps().back(), "Terminate");
  // FIRSTINT.CFG, the saved game and GAME.CFG each reported once, and shown
  // to the player in one box that lists them.
  EXPECT_EQ(ReportedProblems().size(), 3u);
  ASSERT_EQ(display.ErrorBoxes.size(), 1u);
  for (const std::string& p : ReportedProblems())
    EXPECT_NE(display.ErrorBoxes[0].second.find(p), std::string::npos) << p;
  EXPECT_FALSE(display.FullscreenOn);
  EXPECT_TRUE(Texts.empty());
}

TEST_F(AppGameTest, NoApplicationDataFolderUsesTheDataFolder) {
  // MakeUserFolders only (the shipped data folder itself is not touched).
  const fs::path data = dir.Path() / "DATAS";
  fs::create_directories(data);
  MakeUserFolders("", data.string());
  EXPECT_EQ(UserFolder, data.string() + "\\");
  EXPECT_TRUE(fs::is_directory(data / "SAVED"));
  EXPECT_TRUE(fs::is_directory(data / "HISCORE"));
  // One level only: a data folder that does not exist gets nothing.
  MakeUserFolders("", (dir.Path() / "none" / "DATAS").string());
  EXPECT_FALSE(fs::exists(dir.Path() / "none"));
}

TEST_F(AppGameTest, DamagedSettingsNeverStopTheStart) {
  ASSERT_TRUE(StartupChecks(ExeFolder));
  // A GAME.CFG damaged at line 8 (the mode): the names before it stay.
  SaveScrambledLines(UserFolder + "GAME.CFG", sdScramble,
                     {"MahJongg", "Cross", "Purple", "Autumn", "Kim", "False", "x", "False", "banana"}, ScrambleKey);
  InstallMainHooks();
  FormCreate();
  EXPECT_TRUE(MainState.Created);
  EXPECT_EQ(LayoutName, "Cross");
  EXPECT_EQ(PlayerName, "Kim");
  EXPECT_EQ(MenuScreen, 1);
  EXPECT_EQ(ReportedProblems().size(), 1u);
}

// ---------------------------------------------------------------- a whole game

// The player: closes the menu, then clicks free pairs found from the model.
struct TPlayer {
  std::string Name = "Tester";
  int Waits = 0;
  std::uint64_t FrameOfLastAction = 0;
  std::vector<std::pair<int, int>> Clicks;  // points still to click (move, a frame, click)
  bool Moved = false;
  bool TypedName = false;
  bool Ended = false;
  std::int32_t EndScore = -1;
  bool EndNewHigh = false;
  int Pairs = 0;
  std::function<void()> AtFirstWait;

  void Act(TFakeDisplay& d) {
    if (AtFirstWait) {
      AtFirstWait();
      AtFirstWait = nullptr;
    }
    if (++Waits > 400000) {
      d.PushQuit();
      return;
    }
    if (LoopState.FramesRun == FrameOfLastAction) return;  // one frame between actions
    FrameOfLastAction = LoopState.FramesRun;
    if (GameState == gsGameOver) {
      if (!Ended) {
        Ended = true;
        EndScore = Score;
        EndNewHigh = NewHighScore;
      }
      if (GameOverTime == BannerShownTime) d.PushQuit();
      return;
    }
    if (MenuOpen) {
      if (MenuScreen == 98) {
        if (!TypedName) {
          d.PushText(Name);
          TypedName = true;
        } else {
          d.PushKey(VK_RETURN);
        }
      } else {
        d.PushKey(VK_ESCAPE);
      }
      return;
    }
    if (GameState != gsPlaying) return;
    if (Clicks.empty()) {
      if (SelectionState.SelectedTile != 0) {
        int x, y;
        if (PointOfTile(SelectionState.SelectedTile, x, y)) Clicks.push_back({x, y});
      } else {
        PlanPair();
      }
      return;
    }
    auto [x, y] = Clicks.front();
    if (!Moved) {
      d.PushMouse(TInputEvent::MouseMove, x, y);
      Moved = true;
      return;
    }
    d.PushMouse(TInputEvent::MouseButtonDown, x, y);
    d.PushMouse(TInputEvent::MouseButtonUp, x, y);
    Clicks.erase(Clicks.begin());
    Moved = false;
  }

  void PlanPair() {
    std::vector<std::uint32_t> free;
    for (std::uint32_t t = 1; t <= TileCount; ++t)
      if (Tiles[static_cast<long>(t)].Face > 0 && Tiles[static_cast<long>(t)].Free) free.push_back(t);
    for (std::size_t i = 0; i < free.size(); ++i)
      for (std::size_t j = i + 1; j < free.size(); ++j)
        if (Matching(free[i], free[j])) {
          int ax, ay, bx, by;
          if (PointOfTile(free[i], ax, ay) && PointOfTile(free[j], bx, by)) {
            Clicks = {{ax, ay}, {bx, by}};
            ++Pairs;
            return;
          }
        }
  }
};

TEST_F(AppGameTest, WholeGameThroughTheRealLoop) {
  // A deal the player below clears (it takes the first pair it finds).
  StartupOptions.Seed = 2;
  TPlayer player;
  display.OnWait = [&](TFakeDisplay& d, std::uint64_t) { player.Act(d); };
  ASSERT_EQ(RunQuillory(ExeFolder), 0);
  EXPECT_LT(player.Waits, 400000) << "the game did not end";
  ASSERT_TRUE(player.Ended);
  EXPECT_EQ(TilesLeft, 0);  // won
  EXPECT_GE(player.Pairs, 72);
  EXPECT_TRUE(player.EndNewHigh);
  EXPECT_GT(player.EndScore, 0);
  EXPECT_EQ(PlayerName, "Tester");
  EXPECT_TRUE(fs::exists(UserDir() / "HISCORE" / "Traditional.hi"));
  EXPECT_FALSE(fs::exists(UserDir() / "SAVED" / "LASTGAME.SVE"));
  EXPECT_TRUE(display.SplashShown);
  EXPECT_TRUE(display.SplashClosed);
  EXPECT_GT(display.Presents, 0);
  EXPECT_TRUE(display.ErrorBoxes.empty()) << display.ErrorBoxes.front().second;

  // Again in the same per-user folder: the record is there, no saved game.
  const std::int32_t score = player.EndScore;
  ResetEverything();
  StartupOptions = TStartupOptions{true, 999};
  TPlayer second;
  bool checked = false;
  second.AtFirstWait = [&] {
    checked = true;
    EXPECT_EQ(HiScores[0][ScoreCategory], score);
    EXPECT_EQ(HiScoreRecord.InUseHiScoreNames[0][ScoreCategory], "Tester");
    EXPECT_EQ(TilesLeft, 144);
    EXPECT_EQ(GameClock, 255u);
    EXPECT_EQ(MenuScreen, 1);
    static_cast<TFakeDisplay*>(Display())->PushQuit();
  };
  display.OnWait = [&](TFakeDisplay& d, std::uint64_t) {
    if (second.AtFirstWait) second.Act(d);
  };
  ASSERT_EQ(RunQuillory(ExeFolder), 0);
  EXPECT_TRUE(checked);
}

TEST_F(AppGameTest, IncompleteInstallationEndsWithTheMessage) {
  // A copy of FILELIST.TXT's folder with the list naming a file that is not there.
  const fs::path exe = dir.Path() / "exe";
  fs::create_directories(exe / "DATAS" / "Langs");
  for (const char* f : {"Langs/SPLASH0.txt", "Langs/SPLASH.txt"})
    if (fs::exists(fs::path(QUILLORY_DATA_DIR) / f)) fs::copy_file(fs::path(QUILLORY_DATA_DIR) / f, exe / "DATAS" / f);
  const fs::path cwd = fs::current_path();
  fs::current_path(exe / "DATAS");
  SaveScrambledLines("FILELIST.TXT", sdScramble, {"1", "Missing\\File.txt"}, BuildScrambleKey);
  fs::current_path(cwd);
  EXPECT_EQ(RunQuillory(exe.string()), 1);
  ASSERT_EQ(display.ErrorBoxes.size(), 1u);
  EXPECT_NE(display.ErrorBoxes[0].second.find("\r\n"), std::string::npos);
  EXPECT_FALSE(display.WindowCreated);
}

}  // namespace
}  // namespace qt

