// The program's one random generator. Its step is
//   seed := seed * 134775813 + 1 (mod 2^32)
// and a draw below n yields (n * seed) >> 32 of the new seed, as an unsigned
// 64-bit product. The deal, the reshuffle and the random hint draw from it;
// the file scrambler borrows it and puts the seed back.
#pragma once

#include <cstdint>

namespace q {

extern std::uint32_t RandSeed;

// Advances the seed one step and returns the new seed.
inline std::uint32_t RandomStep() {
  RandSeed = RandSeed * 134775813u + 1u;
  return RandSeed;
}

// A number in 0 .. n-1 (0 when n is 0).
inline std::uint32_t Random(std::uint32_t n) {
  const std::uint32_t s = RandomStep();
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(n) * s) >> 32);
}

// Seeds the generator from the milliseconds since midnight, UTC.
void Randomize();

}  // namespace q
