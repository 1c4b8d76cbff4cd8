// Reads every per-user file of the game with the game's own readers and says
// whether each reads back whole (the kill-during-save script):
//   quillory-user-check DATAS_FOLDER APPDATA_FOLDER
// (and helpers of the other scripts, below).
// One line per file: "ok", "DAMAGED", or "leftover" for the temporary
// ".NAME.XXXXXX" of a write that was killed before its rename (the file itself
// is untouched by it, and the next write of NAME removes it). The last line
// counts them: "files N damaged D leftovers L". Exit code 1 when any file is
// damaged (a leftover is not).
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "menus/u_Global.h"
#include "menus/u_GlobalState.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/FileSys.h"
#include "platform/Report.h"
#include "services/u_Encrypt.h"

namespace {

// ".NAME.XXXXXX": the temporary an atomic write of NAME makes beside it
// (mkstemp's six characters of letters and digits).
bool IsLeftoverTemporary(const std::string& f) {
  if (f.size() < 9 || f[0] != '.' || f[f.size() - 7] != '.') return false;
  for (std::size_t i = f.size() - 6; i < f.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(f[i]))) return false;
  return true;
}

}  // namespace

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
  // quillory-user-check --copy-data DATAS FROM TO: the data file FROM of
  // DATAS copied to TO, scrambled anew under TO's name (so that it reads
  // back there).
  if (argc == 5 && std::string(argv[1]) == "--copy-data") {
    q::ScrambleKey = q::BuildScrambleKey;
    std::filesystem::current_path(argv[2]);
    auto s = q::LoadScrambledFile(argv[3], q::sdUnscramble, q::ScrambleKey);
    q::ScrambleStream(*s, q::sdScramble, q::FileScrambleKey(argv[4], q::ScrambleKey));
    q::WriteFileAtomic(argv[4], s->Bytes);
    return 0;
  }
  // quillory-user-check --copy-config FROM TO LINE VALUE: GAME.CFG of the
  // per-user folder under FROM written into the one under TO (which has
  // another file key) with its line LINE (0-based) set to VALUE.
  if (argc == 6 && std::string(argv[1]) == "--copy-config") {
    q::ScrambleKey = q::BuildScrambleKey;
    const std::string from = std::string(argv[2]) + "\\Kiru\\Quillory\\GAME.CFG";
    const std::string to = std::string(argv[3]) + "\\Kiru\\Quillory\\GAME.CFG";
    q::TStringList l;
    q::LoadScrambledLines(from, q::sdUnscramble, l, q::ScrambleKey);
    const std::size_t line = std::strtoul(argv[4], nullptr, 10);
    if (line >= l.size()) {
      std::cerr << "GAME.CFG has no line " << argv[4] << "\n";
      return 2;
    }
    l[line] = argv[5];
    std::filesystem::create_directories(std::filesystem::path(argv[3]) / "Kiru" / "Quillory");
    q::SaveScrambledLines(to, q::sdScramble, l, q::ScrambleKey);
    return 0;
  }
  // quillory-user-check --config-line APPDATA LINE: line LINE (0-based) of
  // GAME.CFG in the per-user folder under APPDATA, as the game left it.
  if (argc == 4 && std::string(argv[1]) == "--config-line") {
    q::ScrambleKey = q::BuildScrambleKey;
    q::TStringList l;
    try {
      q::LoadScrambledLines(std::string(argv[2]) + "\\Kiru\\Quillory\\GAME.CFG", q::sdUnscramble, l, q::ScrambleKey);
    } catch (const q::EGameError& e) {
      std::cerr << "GAME.CFG: " << e.what() << "\n";
      return 1;
    }
    const std::size_t line = std::strtoul(argv[3], nullptr, 10);
    if (line >= l.size()) {
      std::cerr << "GAME.CFG has no line " << argv[3] << "\n";
      return 2;
    }
    std::cout << l[line] << "\n";
    return 0;
  }
  // quillory-user-check --write-extra APPDATA: a high-score table of
  // "Traditional" with two records and two favourites, written with the
  // game's own writers, so that a per-user folder holds every kind of file.
  if (argc == 3 && std::string(argv[1]) == "--write-extra") {
    q::ScrambleKey = q::BuildScrambleKey;
    const std::string base = std::string(argv[2]) + "\\Kiru\\Quillory\\";
    q::THiScoreTable s{};
    q::THiScoreNames n{};
    s[0][0] = 1234;
    n[0][0] = "Ada";
    s[9][1] = 4321;
    n[9][1] = "Grace";
    q::SaveScrambledLines(base + "HiScore\\Traditional.hi", q::sdScramble, q::EncodeHiScores(s, n), q::ScrambleKey);
    q::SaveScrambledLines(base + "FavList.lst", q::sdScramble, {"Cross", "Traditional"}, q::ScrambleKey);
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
  int bad = 0, files = 0, leftovers = 0;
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
    if (IsLeftoverTemporary(e.path().filename().string())) {
      std::cout << "leftover " << rel << "\n";
      ++leftovers;
      continue;
    }
    ++files;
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
        // Layout names: plain names without control characters (a loose
        // check, only not empty, with QUILLORY_LOOSE_FAVOURITES=1).
        lines(logical, l);
        const bool loose = std::getenv("QUILLORY_LOOSE_FAVOURITES") != nullptr;
        for (const auto& x : l) good = good && !x.empty() && (loose || IsPlainAssetName(x));
      } else {
        // Anything else is no file of the game's: a broken save.
        good = false;
      }
    } catch (const EGameError&) {
      good = false;
    }
    std::cout << (good ? "ok      " : "DAMAGED ") << rel << "\n";
    bad += !good;
  }
  std::cout << "files " << files << " damaged " << bad << " leftovers " << leftovers << "\n";
  return bad ? 1 : 0;
}
