// The board renderer against a plain copy of the 800 x 600 frame: a whole
// scene of "Traditional" and of the largest layout, and the redraw of one
// tile's rectangle. The per-tile counter shows how the cost grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bench/BenchSupport.h"
#include "game/GeometryRecord.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "game/u_MahJonggPictures.h"
#include "platform/FileSys.h"
#include "platform/Random.h"
#include "render/u_Graphix.h"
#include "services/u_Encrypt.h"

namespace {

// Loads the default tile set and board and deals the layout; false when the
// data folder cannot give them.
bool Prepare(const std::string& layout, std::string& error) {
  try {
    std::filesystem::current_path(QUILLORY_DATA_DIR);
    q::ScrambleKey = q::BuildScrambleKey;
    q::InitGameDefaults();
    q::ApplyGameMode();
    q::LoadLayout(layout);
    q::LoadTileSet("MahJongg");
    q::LoadBoard("Purple");
    q::RandSeed = 12345;
    q::NewGame();
    q::InitGraphics();
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

std::string LargestLayout() {
  std::filesystem::current_path(QUILLORY_DATA_DIR);
  q::ScrambleKey = q::BuildScrambleKey;
  return qb::LargestShippedLayout();
}

// The 800 x 600 frame the ratios are taken against.
constexpr std::size_t kFrameBytes = 800u * 600u * 4u;

void RenderWhole(benchmark::State& state, const std::string& layout) {
  std::string error;
  if (!Prepare(layout, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  qb::RunAgainstPlainCopy(state, kFrameBytes, [] {
    q::RenderBoard(q::SceneBitmap, 0, 0);
    benchmark::DoNotOptimize(q::SceneBitmap.Bits());
  });
  state.counters["tiles"] = q::TileCount;
  state.counters["per_tile"] =
      benchmark::Counter(static_cast<double>(q::TileCount), benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

void BM_RenderTraditional(benchmark::State& state) { RenderWhole(state, "Traditional"); }
BENCHMARK(BM_RenderTraditional);

void BM_RenderLargest(benchmark::State& state) { RenderWhole(state, LargestLayout()); }
BENCHMARK(BM_RenderLargest);

// The redraw of one tile: its body rectangle rendered into a small bitmap.
void BM_RedrawOneTile(benchmark::State& state) {
  std::string error;
  if (!Prepare("Traditional", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const q::TTile& t = q::Tiles[1];
  const q::TGeometry& g = q::Geometry;
  const int x = g.OriginX + t.X * g.StepX + t.Layer * g.LayerDX + g.BodyOffsetX;
  const int y = g.OriginY + t.Y * g.StepY + t.Layer * g.LayerDY + g.BodyOffsetY;
  q::TBitmap32 part(g.BodyFrameWidth, g.BodyFrameHeight);
  qb::RunAgainstPlainCopy(state, kFrameBytes, [&] {
    q::RenderBoard(part, static_cast<std::int16_t>(-x), static_cast<std::int16_t>(-y));
    benchmark::DoNotOptimize(part.Bits());
  });
}
BENCHMARK(BM_RedrawOneTile);

}  // namespace

namespace {

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The redraw of one tile's body rectangle against a whole-scene render, the
// two taken in turns in every iteration so that a change of clock speed or
// load falls on both alike; the counter is the median of the iterations'
// ratios. Tile 1, or every tile in turn.
void RedrawAgainstWhole(benchmark::State& state, bool everyTile) {
  std::string error;
  if (!Prepare("Traditional", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const q::TGeometry& g = q::Geometry;
  q::TBitmap32 part(g.BodyFrameWidth, g.BodyFrameHeight);
  std::vector<double> toRender;
  constexpr int kRedraws = 32;
  int tile = 1;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int k = 0; k < kRedraws; ++k) {
      const q::TTile& t = q::Tiles[tile];
      const int x = g.OriginX + t.X * g.StepX + t.Layer * g.LayerDX + g.BodyOffsetX;
      const int y = g.OriginY + t.Y * g.StepY + t.Layer * g.LayerDY + g.BodyOffsetY;
      q::RenderBoard(part, static_cast<std::int16_t>(-x), static_cast<std::int16_t>(-y));
      benchmark::DoNotOptimize(part.Bits());
      if (everyTile) tile = tile % q::TileCount + 1;
    }
    const auto t1 = Clock::now();
    q::RenderBoard(q::SceneBitmap, 0, 0);
    benchmark::DoNotOptimize(q::SceneBitmap.Bits());
    const auto t2 = Clock::now();
    const double redraw = std::chrono::duration<double>(t1 - t0).count() / kRedraws;
    const double whole = std::chrono::duration<double>(t2 - t1).count();
    toRender.push_back(redraw / whole);
  }
  state.counters["ratio_to_render"] = Median(toRender);
}

void BM_RedrawOneTileToWhole(benchmark::State& state) { RedrawAgainstWhole(state, false); }
BENCHMARK(BM_RedrawOneTileToWhole);

void BM_RedrawEveryTileToWhole(benchmark::State& state) { RedrawAgainstWhole(state, true); }
BENCHMARK(BM_RedrawEveryTileToWhole);

}  // namespace
