// Shared set-up of the menu-screen tests: the real interpreter on the real
// widget model, over the shipped data folder (read only) or a scratch one,
// with recording fakes of the content loaders and the main form's routines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/GeometryRecord.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "game/u_MahJonggPictures.h"
#include "menus/u_Global.h"
#include "menus/u_GlobalMenu.h"
#include "menus/u_GlobalScreens.h"
#include "menus/u_GlobalState.h"
#include "menus/widgets/MenuPanel.h"
#include "platform/Report.h"
#include "render/u_Graphix.h"
#include "services/u_Encrypt.h"

namespace mt {

// Every call of a fake, in order ("LoadBoard Purple", "QuitGame", ...).
inline std::vector<std::string> Calls;

inline void FakeLoadTileSet(const std::string& n) {
  Calls.push_back("LoadTileSet " + n);
  q::TileSetName = n;
}
inline void FakeLoadBoard(const std::string& n) {
  Calls.push_back("LoadBoard " + n);
  q::BoardName = n;
}
inline void FakeLoadSounds() { Calls.push_back("LoadSounds"); }
inline void FakeLoadMusic(std::string n) {
  Calls.push_back("LoadMusic " + n);
  q::MusicName = n;
}
inline void FakeLoadLanguageTexts(bool) {
  Calls.push_back("LoadLanguageTexts " + std::to_string(q::Language));
  q::Texts.clear();
  for (int i = 0; i < 30; ++i) q::Texts.push_back("<" + std::to_string(i) + "." + std::to_string(q::Language) + ">");
}
inline void FakeSetDisplayMode(std::uint16_t, std::uint16_t, bool t) {
  Calls.push_back("SetDisplayMode");
  if (t) q::Fullscreen = !q::Fullscreen;
}
inline void FakeBuild(std::uint8_t s) { Calls.push_back("Build " + std::to_string(s)); }

// Texts lines "<n>" (n = 0..29), so a text shows which line it came from.
inline void FakeTexts() {
  q::Texts.clear();
  for (int i = 0; i < 30; ++i) q::Texts.push_back("<" + std::to_string(i) + ">");
}

inline void InstallFakeHost() {
  q::MenuScreensHost.QuitGame = [] { Calls.push_back("QuitGame"); };
  q::MenuScreensHost.ToggleMenu = [](bool v) { Calls.push_back(std::string("ToggleMenu ") + (v ? "1" : "0")); };
  q::MenuScreensHost.SetGameCursor = [](std::uint8_t m) { Calls.push_back("SetGameCursor " + std::to_string(m)); };
  q::MenuScreensHost.SwitchSounds = [](bool v) { Calls.push_back(std::string("SwitchSounds ") + (v ? "1" : "0")); };
  q::MenuScreensHost.SetIdle = [](bool v) { Calls.push_back(std::string("SetIdle ") + (v ? "1" : "0")); };
  q::MenuScreensHost.Repaint = nullptr;
}

inline void InstallFakeLoaders() {
  q::MenuLoaders.LoadTileSet = &FakeLoadTileSet;
  q::MenuLoaders.LoadBoard = &FakeLoadBoard;
  q::MenuLoaders.LoadSounds = &FakeLoadSounds;
  q::MenuLoaders.LoadMusic = &FakeLoadMusic;
  q::MenuLoaders.LoadLanguageTexts = &FakeLoadLanguageTexts;
  q::MenuLoaders.SetDisplayMode = &FakeSetDisplayMode;
}

inline void ResetAll() {
  q::ResetGlobalState();
  q::ResetMahJonggState();
  q::ResetMenuForm();
  q::ResetMenuScreensState();
  q::ResetMenuScriptState();
  q::ResetGraphixState();
  q::ResetGeometry();
  q::ResetMahJonggPicturesState();
  q::MenuScreensHost = q::TMenuScreensHost{};
  q::FillMenuScreenHook = nullptr;
  q::ClearReportedProblems();
  q::SetReportEcho(false);
  q::ScrambleKey = q::BuildScrambleKey;
  Calls.clear();
}

// The shipped data folder as the current folder, a scratch per-user folder,
// the real asset lists, tile set, board and layout.
struct ShippedData : ::testing::Test {
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::path user;
  void SetUp() override {
    ResetAll();
    user = std::filesystem::temp_directory_path() / ("quillory-menus-" + std::to_string(::getpid()));
    std::filesystem::create_directories(user / "HISCORE");
    std::filesystem::current_path(QUILLORY_DATA_DIR);
    q::UserFolder = user.string() + "/";
    q::InitGameDefaults();
    q::InitGraphics();
    q::BuildAssetLists();
    q::LoadTileSet("MahJongg");
    q::LoadBoard("Purple");
    q::LoadLayout("Traditional");
    q::InstallMenuHandlers();
    InstallFakeHost();
    q::ClearReportedProblems();
  }
  void TearDown() override {
    std::filesystem::current_path(before);
    std::error_code ec;
    std::filesystem::remove_all(user, ec);
    ResetAll();
    q::ReleaseWidgetCaches();
  }
  void Build(std::uint8_t s) {
    q::MenuScreen = s;
    q::BuildMenuScreen(s);
  }
  void UseLanguage(int lang) {
    q::Language = static_cast<std::uint8_t>(lang);
    q::LoadLanguageTexts(false);
  }
};

}  // namespace mt
