// Scrambling against a plain copy of the same bytes, and loading the largest
// shipped layout.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

#include "bench/BenchSupport.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "platform/FileSys.h"
#include "services/u_Encrypt.h"

namespace {

// 4 shifted left by 20 bits is 4 x 1,048,576 = 4,194,304 bytes.
constexpr std::size_t kFourMiB = 4u << 20;

// Gives the bare copy its own line in the report, as bytes per second, to set beside the
// throughput BM_Scramble4MiB reports for a buffer of the same size.
void BM_PlainCopy4MiB(benchmark::State& state) {
  std::vector<std::uint8_t> src(kFourMiB, 7), dst(kFourMiB);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kFourMiB);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFourMiB));
}
BENCHMARK(BM_PlainCopy4MiB);

void BM_Scramble4MiB(benchmark::State& state) {
  // Built once, outside the timed body, so allocating and filling the 4 MiB does not count towards
  // the ratio.
  q::TMemoryStream s(std::vector<std::uint8_t>(kFourMiB, 7));
  qb::RunAgainstPlainCopy(state, kFourMiB, [&] {
    q::ScrambleBytes(s, q::sdScramble, 1618033988);
    benchmark::DoNotOptimize(s.Memory());
  });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFourMiB));
}
BENCHMARK(BM_Scramble4MiB);

// Loads the layout with the most tiles from the data folder.
void BM_LoadLargestLayout(benchmark::State& state) {
  q::ScrambleKey = q::BuildScrambleKey;
  const auto previous = std::filesystem::current_path();
  // LargestShippedLayout searches a relative path, so the working directory has to change before
  // the call. The old one is put back at the end.
  std::filesystem::current_path(QUILLORY_DATA_DIR);
  const std::string largest = qb::LargestShippedLayout();
  for (auto _ : state) {
    q::LoadLayout(largest);
    benchmark::DoNotOptimize(q::TileCount);
  }
  // Read after the loop, because TileCount describes the layout only once it has been loaded.
  state.counters["tiles"] = static_cast<double>(q::TileCount);
  state.SetLabel(largest);
  std::filesystem::current_path(previous);
}
BENCHMARK(BM_LoadLargestLayout);

}  // namespace
