// Copies of an 800 x 600 picture (opaque and blended) against a plain copy of
// the same bytes, and loading the default tile set and board.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bench/BenchSupport.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggPictures.h"
#include "platform/Bitmap32.h"
#include "platform/FileSys.h"
#include "render/u_Graphix.h"
#include "services/u_Encrypt.h"

namespace {

constexpr int kW = 800, kH = 600;

// Builds the same picture on every call. The casts keep the low byte, so the alpha runs through
// many values along a row: x = 100, y = 50 gives 750, stored as 238. A blended copy therefore
// meets mixed weights instead of one constant alpha.
q::TBitmap32 Picture() {
  q::TBitmap32 b(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      b.SetPixel(x, y, q::Color32(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                  static_cast<std::uint8_t>(x + y), static_cast<std::uint8_t>(x * 7 + y)));
  return b;
}

// Shared body of the opaque and blended benchmarks, which differ only in the draw mode. The target
// is cleared once and not between runs, so from the second run on a blend works over the result of
// the one before.
void RunCopy(benchmark::State& state, q::TDrawMode mode) {
  q::TBitmap32 src = Picture(), dst(kW, kH);
  dst.Clear(q::Color32(10, 20, 30));
  src.DrawMode = mode;
  src.MasterAlpha = 200;
  qb::RunAgainstPlainCopy(state, static_cast<std::size_t>(kW) * kH * 4, [&] {
    src.DrawTo(dst, 0, 0);
    benchmark::DoNotOptimize(dst.Bits());
  });
  // Each iteration counts as 800 x 600 x 4 = 1,920,000 bytes. The product starts from the 64-bit
  // iteration count, so it does not overflow an int in long runs.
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

// Whatever is neither Portable nor Sse2 is called "AVX2", so a further kernel would need its own
// case here.
const char* KernelName(q::TBlendKernel k) {
  return k == q::TBlendKernel::Portable ? "portable" : k == q::TBlendKernel::Sse2 ? "SSE2" : "AVX2";
}

// The same blended copy by each way of working the blend out (0 portable,
// 1 SSE2, 2 AVX2); DrawTo takes the fastest the processor has.
void BM_BlendCopyByKernel(benchmark::State& state) {
  const auto kernel = static_cast<q::TBlendKernel>(state.range(0));
  state.SetLabel(KernelName(kernel));
  // Asked before the first BlendSpan call, since executing instructions the processor lacks would
  // end the whole program. The label is set earlier so that a skipped row still names its kernel.
  if (!q::BlendKernelAvailable(kernel)) {
    state.SkipWithError("this processor lacks the kernel");
    return;
  }
  q::TBitmap32 src = Picture(), dst(kW, kH);
  dst.Clear(q::Color32(10, 20, 30));
  qb::RunAgainstPlainCopy(state, static_cast<std::size_t>(kW) * kH * 4, [&] {
    // Calls BlendSpan row by row with the kernel given, which goes round the choice DrawTo makes.
    // The weight 200 equals the MasterAlpha set in RunCopy.
    for (int y = 0; y < kH; ++y) q::BlendSpan(dst.ScanLine(y), src.ScanLine(y), kW, 200, kernel);
    benchmark::DoNotOptimize(dst.Bits());
  });
}
BENCHMARK(BM_BlendCopyByKernel)->Arg(0)->Arg(1)->Arg(2);

// Every source channel, destination channel and weight (256^3 cases, and
// every destination alpha) through each kernel in this optimised build,
// against the rule written out per channel: "mismatches" must be 0.
void BM_BlendKernelsExhaustive(benchmark::State& state) {
  const auto kernel = static_cast<q::TBlendKernel>(state.range(0));
  state.SetLabel(KernelName(kernel));
  if (!q::BlendKernelAvailable(kernel)) {
    state.SkipWithError("this processor lacks the kernel");
    return;
  }
  // 65536 = 256 x 256, so one span holds each pair of a source value and a destination value once.
  const int n = 65536;
  std::vector<q::TColor32> src(n), dst(n), got(n);
  double mismatches = 0;
  for (auto _ : state) {
    // Zeroed at the start of each pass, so the counter reports one pass and not a sum over
    // iterations.
    mismatches = 0;
    for (int a = 0; a <= 255; ++a) {
      for (int i = 0; i < n; ++i) {
        // The index packs the pair: i = 0x1234 gives the source value 0x12 = 18 and the
        // destination value 0x34 = 52.
        const int sc = i >> 8, dc = i & 255;
        // Subtracting from 255 and XOR with a constant both map 0..255 onto itself one to one.
        // Each colour channel therefore still meets all 65536 pairs, while the three channels of a
        // pixel mostly hold different values, so a kernel that mixes channels up shows as
        // mismatches.
        src[i] = q::Color32(static_cast<std::uint8_t>(sc), static_cast<std::uint8_t>(255 - sc),
                            static_cast<std::uint8_t>(sc ^ 0xA5), static_cast<std::uint8_t>(a));
        dst[i] = q::Color32(static_cast<std::uint8_t>(dc), static_cast<std::uint8_t>(dc ^ 0x3C),
                            static_cast<std::uint8_t>(255 - dc), static_cast<std::uint8_t>(dc));
      }
      // BlendSpan writes over its destination, so it works on a copy. The untouched dst is needed
      // below to work out the expected pixel.
      got = dst;
      q::BlendSpan(got.data(), src.data(), n, 255, kernel);
      for (int i = 0; i < n; ++i) {
        const q::TColor32 s = src[i], d = dst[i];
        // Moves dv towards sv by a/255. The product is negative when the source is darker: sv = 0,
        // dv = 255, a = 255 gives -65025, which divides to -255 and a result of 0. Div255 must
        // therefore handle negative values too.
        auto ch = [a](int sv, int dv) { return static_cast<std::uint8_t>(dv + q::Div255((sv - dv) * a)); };
        // The alpha channel follows a different rule: it moves towards 255 and not towards the
        // source's alpha. With a = 255 the result is 255, and with a = 0 the destination's alpha
        // stays as it was.
        const q::TColor32 want = q::Color32(ch(q::RedOf(s), q::RedOf(d)), ch(q::GreenOf(s), q::GreenOf(d)),
                                            ch(q::BlueOf(s), q::BlueOf(d)), ch(255, q::AlphaOf(d)));
        if (got[i] != want) ++mismatches;
      }
    }
  }
  state.counters["mismatches"] = mismatches;
  // Turns a nonzero count into an error on the benchmark's row, so a wrong kernel is not left to
  // someone reading the counter.
  if (mismatches != 0) state.SkipWithError("the kernel departs from the blend rule");
}
// One iteration already covers 256 x 65536 = 16,777,216 pixels, and a repeat would compare the
// same values again.
BENCHMARK(BM_BlendKernelsExhaustive)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

// Loading from the data folder beside the executable.
struct TDataFolder {
  // The initialiser runs before the constructor body, so this holds the directory from before the
  // change.
  std::filesystem::path previous = std::filesystem::current_path();
  explicit TDataFolder() {
    q::ScrambleKey = q::BuildScrambleKey;
    std::error_code ec;
    // The error_code form does not throw when the folder is missing. The benchmarks then find no
    // files under their relative paths and skip with a message.
    std::filesystem::current_path(QUILLORY_DATA_DIR, ec);
  }
  // Runs on the early returns as well, so a skipped benchmark also restores the directory. The
  // error_code form matters here, since an exception leaving a destructor would end the program.
  // The resets keep what was loaded into the shared state from carrying over to the next
  // benchmark.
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
  // Loaded once before the loop, so the time reported is that of LoadBoard alone.
  q::LoadTileSet("MahJongg");
  for (auto _ : state) q::LoadBoard("Purple");
}
BENCHMARK(BM_LoadDefaultBoard)->Unit(benchmark::kMillisecond);

}  // namespace
