/*
 * Holds the one seed that the draws share, zero until Randomize replaces it with the time of day.
 */
#include "platform/Random.h"

#include <chrono>

namespace q {

std::uint32_t RandSeed = 0;

void Randomize() {
  using namespace std::chrono;
  const auto now = system_clock::now().time_since_epoch();
  const auto ms = duration_cast<milliseconds>(now).count() % (24LL * 60 * 60 * 1000);
  RandSeed = static_cast<std::uint32_t>(ms);
}

}  // namespace q
