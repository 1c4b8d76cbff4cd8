// Shared measuring of the benchmarks: a cost reported as a ratio to a plain
// copy of the same number of bytes, measured on the spot in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "game/u_MahJonggFiles.h"
#include "platform/FileSys.h"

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

// The shipped layout with the most tiles; the data folder must be current.
inline std::string LargestShippedLayout() {
  std::string best;
  std::size_t most = 0;
  for (const auto& f : q::FindFiles("LAYOUTS\\*.lyb")) {
    const std::string name = f.substr(0, f.size() - 4);
    const std::size_t n = q::ReadLayoutFile(name).Positions.size();
    if (n > most) {
      most = n;
      best = name;
    }
  }
  return best;
}

}  // namespace qb
