// Reads every per-user file of the game with the game's own readers and says
// whether each reads back whole (the kill-during-save script):
//   quillory-user-check DATAS_FOLDER APPDATA_FOLDER
// One line per file; exit code 1 when any file is damaged.
#include <filesystem>
#include <iostream>

#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "menus/u_Global.h"
#include "menus/u_GlobalState.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Report.h"
#include "services/u_Encrypt.h"

int main(int argc, char** argv) {
  // quillory-user-check --drop-line DATAS NAME: FILELIST.TXT of DATAS without
  // the line NAME (the count line lowered), for the broken-data-folder script.
  if (argc == 4 && std::string(argv[1]) == "--drop-line") {
    q::ScrambleKey = q::BuildScrambleKey;
    std::filesystem::current_path(argv[2]);
    q::TStringList l, out;
    q::LoadScrambledLines("FILELIST.TXT", q::sdUnscramble, l, q::ScrambleKey);
    for (std::size_t i = 1; i < l.size(); ++i)
      if (l[i] != argv[3]) out.push_back(l[i]);
    out.insert(out.begin(), std::to_string(out.size()));
    q::SaveScrambledLines("FILELIST.TXT", q::sdScramble, out, q::ScrambleKey);
    return 0;
  }
  if (argc != 3) {
    std::cerr << "usage: quillory-user-check DATAS_FOLDER APPDATA_FOLDER\n";
    return 2;
  }
  using namespace q;
  ScrambleKey = BuildScrambleKey;
  SetReportEcho(false);
  std::filesystem::current_path(argv[1]);
  const std::string base = std::string(argv[2]) + "\\Kiru\\Quillory\\";
  const std::filesystem::path real = std::filesystem::path(argv[2]) / "Kiru" / "Quillory";
  int bad = 0;
  auto lines = [&](const std::string& name, TStringList& l) {
    LoadScrambledLines(base + name, sdUnscramble, l, ScrambleKey);
  };
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(real, ec)) {
    if (!e.is_regular_file()) continue;
    const std::string rel = std::filesystem::relative(e.path(), real).string();
    std::string logical = rel;
    for (char& c : logical)
      if (c == '/') c = '\\';
    const std::string up = UpperCaseAscii(logical);
    bool good = true;
    ResetGlobalState();
    ResetMahJonggState();
    ClearReportedProblems();
    UserFolder = base;
    InitGameDefaults();
    try {
      TStringList l;
      if (up == "FIRSTINT.CFG") {
        lines(logical, l);
        good = ApplyFirstIntConfigLines(l, logical);
      } else if (up == "GAME.CFG") {
        lines(logical, l);
        good = ApplyGameConfigLines(l, logical) && l.size() == GameConfigLines;
      } else if (up.rfind("SAVED\\", 0) == 0) {
        LoadLayout("Traditional");
        good = LoadGame();
      } else if (up.rfind("HISCORE\\", 0) == 0) {
        lines(logical, l);
        THiScoreTable s{};
        THiScoreNames n{};
        good = ParseHiScores(l, s, n) == 0 && l.size() == 108;
      } else if (up == "FAVLIST.LST") {
        lines(logical, l);
        for (const auto& x : l) good = good && !x.empty();
      } else {
        // Anything else (a temporary left behind) is a broken save.
        good = false;
      }
    } catch (const EGameError&) {
      good = false;
    }
    std::cout << (good ? "ok      " : "DAMAGED ") << rel << "\n";
    bad += !good;
  }
  return bad ? 1 : 0;
}
