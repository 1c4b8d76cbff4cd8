// The rules on real boards: a new game on "Traditional" and on the largest
// layout, one full recomputation of the flags on the largest layout, and a
// random bot game from the deal to its end. Each also per tile.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "bench/BenchSupport.h"
#include "game/RenderStateRecord.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "menus/u_GlobalState.h"
#include "platform/FileSys.h"
#include "platform/Random.h"
#include "services/u_Encrypt.h"

namespace {

// Loads a shipped layout by name, or the one with the most tiles ("" asks for that).
bool LoadShipped(const std::string& want) {
  q::ScrambleKey = q::BuildScrambleKey;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(QUILLORY_DATA_DIR);
  const std::string name = want.empty() ? qb::LargestShippedLayout() : want;
  const bool ok = !name.empty() && q::FileExists(q::LayoutFileName(name));
  if (ok) q::LoadLayout(name);
  std::filesystem::current_path(previous);
  return ok;
}

void Prepare(int mode) {
  q::ResetMahJonggState();
  q::ResetGlobalState();
  q::ResetRenderState();
  q::UserFolder = (std::filesystem::temp_directory_path() / "quillory-bench-").string();
  q::InitGameDefaults();
  q::GameMode = static_cast<std::uint8_t>(mode);
  q::ApplyGameMode();
}

void PerTile(benchmark::State& state) {
  state.counters["per_tile"] = benchmark::Counter(static_cast<double>(q::TileCount),
                                                  benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["tiles"] = q::TileCount;
}

void BM_NewGame(benchmark::State& state, const std::string& layout, int mode) {
  Prepare(mode);
  if (!LoadShipped(layout)) return state.SkipWithError("layout not shipped");
  q::RandSeed = 1;
  long deals = 0;
  for (auto _ : state) {
    q::NewGame();
    deals += q::LastNewGameDeals();
    benchmark::DoNotOptimize(q::MovesAvailable);
  }
  state.counters["deals_per_game"] = static_cast<double>(deals) / static_cast<double>(state.iterations());
  PerTile(state);
}
BENCHMARK_CAPTURE(BM_NewGame, Traditional, std::string("Traditional"), 0);
BENCHMARK_CAPTURE(BM_NewGame, TraditionalSumOfTen, std::string("Traditional"), 9);
BENCHMARK_CAPTURE(BM_NewGame, Largest, std::string(""), 0);
BENCHMARK_CAPTURE(BM_NewGame, LargestSumOfTen, std::string(""), 9);

void BM_RecomputeLargest(benchmark::State& state) {
  Prepare(0);
  if (!LoadShipped("")) return state.SkipWithError("no layout");
  q::RandSeed = 1;
  q::NewGame();
  for (auto _ : state) {
    q::RecomputeBoard(false);
    benchmark::DoNotOptimize(q::MovesAvailable);
  }
  PerTile(state);
}
BENCHMARK(BM_RecomputeLargest);

// One game: deal, then random open pairs (reshuffling when none is open)
// until the board is cleared or lost.
void BM_BotGame(benchmark::State& state, const std::string& layout) {
  Prepare(0);
  if (!LoadShipped(layout)) return state.SkipWithError("layout not shipped");
  q::SoundOn = false;
  q::RandSeed = 5;
  std::mt19937 pick(9);
  for (auto _ : state) {
    q::GameState = q::gsPlaying;
    q::GameClock = 1000;
    q::NewGame();
    int reshuffles = 0;
    while (q::GameState == q::gsPlaying && q::TilesLeft > 0) {
      if (q::MovesAvailable == 0) {
        if (++reshuffles > 20) break;
        q::ReshuffleTiles();
        continue;
      }
      int a = 0, b = 0, seen = 0;
      const int want = static_cast<int>(pick() % q::MovesAvailable);
      for (int g = 1; g <= 34 && !b; ++g)
        if (q::FreeCount(g) >= 2 && seen++ >= want) a = q::FreeTile(1, g), b = q::FreeTile(2, g);
      if (!b)
        for (int g = 1; g <= 34 && !b; ++g)
          if (q::FreeCount(g) >= 2) a = q::FreeTile(1, g), b = q::FreeTile(2, g);
      q::GameClock += 2000;
      q::SelectionState.SelectedTile = static_cast<std::uint16_t>(a);
      q::SelectionState.SecondTile = static_cast<std::uint16_t>(b);
      q::TrySelectionMatch();
    }
    benchmark::DoNotOptimize(q::Score);
  }
  PerTile(state);
}
BENCHMARK_CAPTURE(BM_BotGame, Traditional, std::string("Traditional"));
BENCHMARK_CAPTURE(BM_BotGame, Largest, std::string(""));

}  // namespace
