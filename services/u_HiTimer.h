// The frame timer: the seconds between the last two readings of a counter.
// The counter is the high-resolution one (in the program the monotonic clock,
// counted in nanoseconds) when the time source has one, else a 32-bit
// millisecond timer. Tests replace the time source with their own readings.
#pragma once

#include <cstdint>

namespace q {

// Where THiTimer reads its time. QueryFrequency gives the counts per second of
// the high-resolution counter and returns false (or a frequency <= 0) when
// there is none; QueryCounter reads it; MilliTimer reads the millisecond timer.
struct THiTimerSource {
  bool (*QueryFrequency)(std::int64_t& Frequency) = nullptr;
  std::int64_t (*QueryCounter)() = nullptr;
  std::uint32_t (*MilliTimer)() = nullptr;
};

// The program's source: the monotonic clock in nanoseconds.
const THiTimerSource& MonotonicTimerSource();
// The source every timer reads from; null puts the monotonic clock back.
void SetHiTimerSource(const THiTimerSource* Source);

class THiTimer {
 public:
  // Chooses the counter and takes the first reading.
  void Init();
  // Takes a new reading and measures the seconds since the previous one.
  void Update();
  // The seconds measured by the last Update (0 before the first); no reading.
  double Elapsed() const { return ElapsedSeconds; }

  bool UsesPerfCounter = false;
  std::int64_t Frequency = 0;
  std::int64_t CurrentCount = 0;
  std::int64_t LastCount = 0;
  double ElapsedSeconds = 0.0;
  double SecondsPerTick = 0.0;
};

// The one frame timer of the program; the main form calls Init and the frame
// loop Update. ResetHiTimer zeroes it (tests).
extern THiTimer HiTimer;
inline void ResetHiTimer() { HiTimer = THiTimer{}; }

// The milliseconds a frame of ElapsedSeconds adds to GameClock: the time in
// ms rounded to the nearest integer, a half to the even one (16.5 -> 16,
// 17.5 -> 18); negative or not-a-number times add 0, huge ones saturate.
std::uint32_t FrameClockStep(double ElapsedSeconds);

}  // namespace q
