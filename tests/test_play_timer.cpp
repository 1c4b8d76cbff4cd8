// The frame timer on a time source of our own, and the clock step it gives.
#include <gtest/gtest.h>

#include "services/u_HiTimer.h"

using namespace q;

namespace {

// Drives THiTimer from three variables, so a test sets the exact time that passes between two
// updates. SetUp installs kFake, whose functions read these variables, before a test calls Init.
// Each test then moves the counter, calls Update and compares Elapsed, or the whole milliseconds
// FrameClockStep makes of it.
std::int64_t gCounter = 0;
std::int64_t gFrequency = 0;
std::uint32_t gMillis = 0;

// A zero frequency returns false, which sends Init to the millisecond clock.
bool Freq(std::int64_t& f) {
  f = gFrequency;
  return gFrequency != 0;
}
std::int64_t Counter() { return gCounter; }
std::uint32_t Millis() { return gMillis; }

const THiTimerSource kFake{&Freq, &Counter, &Millis};

class FrameTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    gCounter = 5000;
    gFrequency = 1000000;  // microseconds
    gMillis = 70000;
    SetHiTimerSource(&kFake);
  }
  // The source is global, so it must not stay on the fake for later tests; null selects the
  // monotonic clock.
  void TearDown() override { SetHiTimerSource(nullptr); }
  THiTimer t;
};

TEST_F(FrameTimer, ElapsedIsZeroBeforeTheFirstUpdate) {
  t.Init();
  EXPECT_TRUE(t.UsesPerfCounter);
  EXPECT_EQ(t.Frequency, 1000000);
  EXPECT_EQ(t.LastCount, 5000);
  EXPECT_EQ(t.CurrentCount, 5000);
  EXPECT_EQ(t.Elapsed(), 0.0);
}

TEST_F(FrameTimer, TwoUpdatesWithNoTimeBetweenGiveZero) {
  t.Init();
  gCounter += 16000;
  t.Update();
  EXPECT_DOUBLE_EQ(t.Elapsed(), 0.016);
  // The second Update moves the last count up to 21000 too, so the difference is zero.
  t.Update();
  EXPECT_EQ(t.Elapsed(), 0.0);
  // Elapsed takes no reading.
  gCounter += 99999;
  EXPECT_EQ(t.Elapsed(), 0.0);
}

TEST_F(FrameTimer, MillisecondTimerWhenThereIsNoCounter) {
  gFrequency = 0;
  t.Init();
  EXPECT_FALSE(t.UsesPerfCounter);
  EXPECT_EQ(t.SecondsPerTick, 0.001);
  EXPECT_EQ(t.LastCount, 70000);
  gMillis += 16;
  t.Update();
  EXPECT_DOUBLE_EQ(t.Elapsed(), 0.016);
  EXPECT_EQ(FrameClockStep(t.Elapsed()), 16u);
}

TEST_F(FrameTimer, MillisecondTimerAcrossItsWrap) {
  gFrequency = 0;
  // This is 8 below 2^32, so 8 ticks to the wrap and 8 after it make 16. A plain 64-bit difference
  // would be hugely negative.
  gMillis = 0xFFFFFFF8u;
  t.Init();
  gMillis = 8;  // 16 ms later, past 2^32
  t.Update();
  EXPECT_DOUBLE_EQ(t.Elapsed(), 0.016);
}

TEST_F(FrameTimer, TheMonotonicClockRunsForward) {
  SetHiTimerSource(nullptr);
  t.Init();
  EXPECT_TRUE(t.UsesPerfCounter);
  EXPECT_EQ(t.Frequency, 1000000000);
  t.Update();
  EXPECT_GE(t.Elapsed(), 0.0);
}

TEST(FrameClockStep, RoundsHalvesToEven) {
  struct {
    double seconds;
    std::uint32_t ms;
  } table[] = {{0.0165, 16}, {0.0175, 18}, {0.0005, 0}, {0.0015, 2}, {0.0025, 2}, {0.016, 16},
               {0.0004, 0},  {0.0, 0},     {-0.5, 0},   {1.0, 1000}};
  // 16.5 goes down to 16 and 17.5 up to 18, the even neighbours; a negative time gives 0.
  for (const auto& row : table) EXPECT_EQ(FrameClockStep(row.seconds), row.ms) << row.seconds;
}

TEST_F(FrameTimer, TheClockStepOfMeasuredFrames) {
  t.Init();
  struct {
    std::int64_t micros;
    std::uint32_t ms;
  } table[] = {{16500, 16}, {17500, 18}, {500, 0}, {1500, 2}, {2500, 2}, {16000, 16}};
  for (const auto& row : table) {
    // The counter is never reset, so each Update must measure from the previous row: 21500 to
    // 39000 gives 17500.
    gCounter += row.micros;
    t.Update();
    EXPECT_EQ(FrameClockStep(t.Elapsed()), row.ms) << row.micros;
  }
}

}  // namespace

namespace {

TEST_F(FrameTimer, NanosecondCounterGivesExactSteps) {
  // Must precede Init, which reads the frequency.
  gFrequency = 1000000000;
  t.Init();
  struct {
    std::int64_t nanos;
    std::uint32_t ms;
  } table[] = {{16500000, 16}, {17500000, 18}, {500000, 0}, {1500000, 2}, {2500000, 2}};
  for (const auto& row : table) {
    gCounter += row.nanos;
    t.Update();
    EXPECT_EQ(FrameClockStep(t.Elapsed()), row.ms) << row.nanos;
  }
}

}  // namespace
