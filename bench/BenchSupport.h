// Shared measuring of the benchmarks: a cost reported as a ratio to a plain
// copy of the same number of bytes, measured on the spot in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace qb {

// Seconds per plain memcpy of `bytes` bytes.
inline double PlainCopySeconds(std::size_t bytes, int reps = 100) {
  std::vector<unsigned char> a(bytes, 7), b(bytes);
  std::memcpy(b.data(), a.data(), bytes);  // touch both once
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;
}

// Runs body once per iteration and reports its cost as "ratio_to_copy", the
// time of one run over that of a plain copy of `bytes` bytes.
template <class Body>
void RunAgainstPlainCopy(benchmark::State& state, std::size_t bytes, Body body) {
  const double base = PlainCopySeconds(bytes);
  std::int64_t n = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    body();
    benchmark::ClobberMemory();
    ++n;
  }
  const double per = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / static_cast<double>(n);
  state.counters["ratio_to_copy"] = per / base;
}

}  // namespace qb
