// Layouts: the parser, the loader with its fallback, and a deal on what loaded.
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "menus/u_GlobalState.h"
#include "platform/Errors.h"
#include "platform/Random.h"
#include "platform/Report.h"

using namespace q;

// The same bytes take two ways: plain into ParseLayout, and scrambled into LoadLayout as the
// layout "Fz". Both must agree, so "Fz" is in force exactly when the parse succeeded; otherwise
// the small "Traditional" layout, written on the first call, stands in. A game is then dealt, a
// few hinted pairs are played and one take-back follows. A broken check aborts, which the fuzzer
// records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qf::Init();
  static bool once = [] {
    TLayoutData t;
    for (std::uint8_t i = 0; i < 8; ++i) t.Positions.push_back({static_cast<std::uint8_t>(i * 2), 0, 0});
    t.MinStartMoves = 1;
    qf::WriteScrambled(LayoutFileName("Traditional"), EncodeLayout(t));
    return true;
  }();
  (void)once;
  const TMemoryStream plain(std::vector<std::uint8_t>(data, data + size));
  bool good = false;
  try {
    const TLayoutData d = ParseLayout(plain, "fuzz");
    good = true;
    if (d.Positions.empty() || d.Positions.size() > 452) std::abort();
    for (const auto& p : d.Positions)
      if (p.X > 30 || p.Y > 16 || p.Layer > 8) std::abort();
    // What the encoder writes parses to the same layout.
    const std::vector<std::uint8_t> again = EncodeLayout(d);
    const TLayoutData e = ParseLayout(TMemoryStream(again), "again");
    if (e.Positions != d.Positions || e.MinStartMoves != d.MinStartMoves) std::abort();
  } catch (const EDataError&) {
  }
  // One process runs many inputs, so what the last one left in the globals is cleared first.
  ResetMahJonggState();
  ResetGlobalState();
  ClearReportedProblems();
  qf::WriteScrambled(LayoutFileName("Fz"), data, size);
  try {
    LoadLayout("Fz");
  } catch (const EGameError&) {
    std::abort();  // the fallback is there
  }
  if (good != (LayoutName == "Fz")) std::abort();
  if (TileCount < 1 || TileCount > 452) std::abort();
  // A deal and a few moves on the layout that loaded.
  GameMode = static_cast<std::uint8_t>(size % 18);
  ApplyGameMode();
  // The seed comes from the input's size, so a failing input repeats the same deal.
  RandSeed = static_cast<std::int32_t>(size);
  NewGame();
  if (TilesLeft != TileCount) std::abort();
  for (int k = 0; k < 3; ++k) {
    FindHint(true, false);
    // Tile numbers start at 1; a 0 means no pair is left.
    if (SelectionState.HintTile == 0 || SelectionState.HintPartner == 0) break;
    SelectionState.SelectedTile = SelectionState.HintTile;
    SelectionState.SecondTile = SelectionState.HintPartner;
    TrySelectionMatch();
  }
  TakeBack();
  return 0;
}
