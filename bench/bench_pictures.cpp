// Copies of an 800 x 600 picture (opaque and blended) against a plain copy of
// the same bytes, and loading the default tile set and board.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "bench/BenchSupport.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggPictures.h"
#include "platform/Bitmap32.h"
#include "platform/FileSys.h"
#include "render/u_Graphix.h"
#include "services/u_Encrypt.h"

namespace {

constexpr int kW = 800, kH = 600;

q::TBitmap32 Picture() {
  q::TBitmap32 b(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      b.SetPixel(x, y, q::Color32(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                  static_cast<std::uint8_t>(x + y), static_cast<std::uint8_t>(x * 7 + y)));
  return b;
}

void RunCopy(benchmark::State& state, q::TDrawMode mode) {
  q::TBitmap32 src = Picture(), dst(kW, kH);
  dst.Clear(q::Color32(10, 20, 30));
  src.DrawMode = mode;
  src.MasterAlpha = 200;
  qb::RunAgainstPlainCopy(state, static_cast<std::size_t>(kW) * kH * 4, [&] {
    src.DrawTo(dst, 0, 0);
    benchmark::DoNotOptimize(dst.Bits());
  });
  state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}

void BM_Memcpy800x600(benchmark::State& state) {
  q::TBitmap32 src = Picture(), dst(kW, kH);
  for (auto _ : state) {
    std::memcpy(dst.Bits(), src.Bits(), static_cast<std::size_t>(kW) * kH * 4);
    benchmark::DoNotOptimize(dst.Bits());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kW * kH * 4);
}
BENCHMARK(BM_Memcpy800x600);

void BM_OpaqueCopy800x600(benchmark::State& state) { RunCopy(state, q::dmOpaque); }
BENCHMARK(BM_OpaqueCopy800x600);

void BM_BlendCopy800x600(benchmark::State& state) { RunCopy(state, q::dmBlend); }
BENCHMARK(BM_BlendCopy800x600);

// Loading from the data folder beside the executable.
struct TDataFolder {
  std::filesystem::path previous = std::filesystem::current_path();
  explicit TDataFolder() {
    q::ScrambleKey = q::BuildScrambleKey;
    std::error_code ec;
    std::filesystem::current_path(QUILLORY_DATA_DIR, ec);
  }
  ~TDataFolder() {
    std::error_code ec;
    std::filesystem::current_path(previous, ec);
    q::ResetGraphixState();
    q::ResetMahJonggPicturesState();
  }
};

void BM_LoadDefaultTileSet(benchmark::State& state) {
  TDataFolder data;
  if (!q::FileExists("TileSets\\MahJongg.crd")) {
    state.SkipWithError("the data folder has no tile set MahJongg yet");
    return;
  }
  for (auto _ : state) q::LoadTileSet("MahJongg");
}
BENCHMARK(BM_LoadDefaultTileSet)->Unit(benchmark::kMillisecond);

void BM_LoadDefaultBoard(benchmark::State& state) {
  TDataFolder data;
  if (!q::FileExists("TileSets\\MahJongg.crd") || !q::FileExists("Boards\\Purple.KQG")) {
    state.SkipWithError("the data folder has no tile set MahJongg or board Purple yet");
    return;
  }
  q::LoadTileSet("MahJongg");
  for (auto _ : state) q::LoadBoard("Purple");
}
BENCHMARK(BM_LoadDefaultBoard)->Unit(benchmark::kMillisecond);

}  // namespace
