// The saved game: the input is the file's plain content, read by LoadGame from
// a scratch user folder; a game that loads is then played on. An input counts
// as reaching the reader when it loads or is refused with a report.
#include <cstdlib>
#include <filesystem>

#include "fuzz/FuzzSupport.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "game/u_MahJonggView.h"
#include "menus/u_GlobalState.h"
#include "platform/Errors.h"
#include "platform/Random.h"
#include "platform/Report.h"

using namespace q;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qf::Init();
  static bool once = [] {
    // Installed layouts (LoadGame only asks that the file is there): the
    // shipped names and the tests' "Lay".
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(qf::DataDir() + "/LAYOUTS", ec))
      qf::WritePlain("LAYOUTS/" + e.path().filename().string(), reinterpret_cast<const std::uint8_t*>("x"), 1);
    qf::WritePlain("LAYOUTS/Lay.lyb", reinterpret_cast<const std::uint8_t*>("x"), 1);
    std::filesystem::create_directories("user/SAVED");
    std::filesystem::create_directories("user/HiScore");
    return true;
  }();
  (void)once;
  ResetMahJonggState();
  ResetGlobalState();
  ResetMahJonggView();
  ClearReportedProblems();
  UserFolder = "user/";
  InitGameDefaults();
  qf::WriteScrambled(SaveGameReadName(), data, size);
  bool loaded = false;
  const std::size_t reports = ReportedProblems().size();
  try {
    loaded = LoadGame();
  } catch (const EGameError&) {
    std::abort();  // a damaged file is reported and ignored, never raised
  }
  // Reached the reader: the game loaded or the reader refused the file with a
  // report (a file passed over in silence names a layout that is not there).
  qf::CountReached(loaded || ReportedProblems().size() > reports);
  if (!loaded) return 0;
  if (TileCount < 1 || TileCount > 452 || GameMode > 17) std::abort();
  // The loaded game saves and loads back to the same lines.
  const TStringList first = EncodeSavedGame();
  GameState = gsPlaying;
  SaveGame();
  ResetMahJonggState();
  InitGameDefaults();
  if (!LoadGame()) std::abort();
  if (EncodeSavedGame() != first) std::abort();
  // Play on: hints, matches, a take-back, a reshuffle.
  GameState = gsPlaying;
  RandSeed = static_cast<std::uint32_t>(size);
  for (int k = 0; k < 4 && TilesLeft > 0; ++k) {
    FindHint(true, false);
    if (SelectionState.HintTile == 0 || SelectionState.HintPartner == 0) break;
    SelectionState.SelectedTile = SelectionState.HintTile;
    SelectionState.SecondTile = SelectionState.HintPartner;
    TrySelectionMatch();
  }
  TakeBack();
  if (TilesLeft > 1) ReshuffleTiles();
  CountTilesLeft();
  return 0;
}
