#include "services/u_HiTimer.h"

#include <cmath>
#include <ctime>

namespace q {

THiTimer HiTimer;

namespace {

bool MonotonicFrequency(std::int64_t& Frequency) {
  timespec res{};
  if (clock_getres(CLOCK_MONOTONIC, &res) != 0) return false;
  Frequency = 1000000000;
  return true;
}

std::int64_t MonotonicCounter() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::uint32_t MonotonicMillis() { return static_cast<std::uint32_t>(MonotonicCounter() / 1000000); }

const THiTimerSource kMonotonic{&MonotonicFrequency, &MonotonicCounter, &MonotonicMillis};
const THiTimerSource* gSource = &kMonotonic;

std::int64_t ReadMillis() {
  // The 32-bit value widened with zeros.
  return gSource->MilliTimer ? static_cast<std::int64_t>(gSource->MilliTimer()) : 0;
}

}  // namespace

const THiTimerSource& MonotonicTimerSource() { return kMonotonic; }

void SetHiTimerSource(const THiTimerSource* Source) { gSource = Source ? Source : &kMonotonic; }

void THiTimer::Init() {
  UsesPerfCounter = false;
  std::int64_t f = 0;
  if (gSource->QueryFrequency && gSource->QueryCounter && gSource->QueryFrequency(f) && f > 0) {
    Frequency = f;
    UsesPerfCounter = true;
    SecondsPerTick = 1.0 / static_cast<double>(Frequency);
    LastCount = gSource->QueryCounter();
  } else {
    LastCount = ReadMillis();
    SecondsPerTick = 0.001;
  }
  CurrentCount = LastCount;
}

void THiTimer::Update() {
  CurrentCount = UsesPerfCounter ? gSource->QueryCounter() : ReadMillis();
  std::int64_t diff;
  if (UsesPerfCounter) {
    // Wrapping arithmetic: a counter never runs that far, and no reading can
    // overflow the difference.
    diff = static_cast<std::int64_t>(static_cast<std::uint64_t>(CurrentCount) - static_cast<std::uint64_t>(LastCount));
  } else {
    // The millisecond timer wraps after 2^32 ms; the step across the wrap is
    // taken in 32 bits, so it stays the small positive time it was.
    diff = static_cast<std::int64_t>(static_cast<std::uint32_t>(CurrentCount) - static_cast<std::uint32_t>(LastCount));
  }
  // Divided by the counts per second rather than multiplied by SecondsPerTick
  // (the same value, but correctly rounded): a frame of exactly 17.5 ms then
  // measures 0.0175 s and adds 18 ms to the game clock, not 17.
  ElapsedSeconds = static_cast<double>(diff) / (UsesPerfCounter ? static_cast<double>(Frequency) : 1000.0);
  LastCount = CurrentCount;
}

std::uint32_t FrameClockStep(double ElapsedSeconds) {
  const double ms = std::nearbyint(ElapsedSeconds * 1000.0);  // to nearest, a half to even
  if (!(ms > 0.0)) return 0;
  if (ms >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(ms);
}

}  // namespace q
