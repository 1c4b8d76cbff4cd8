// GameClock against real time over the real event loop: the game is started
// as the program starts it (data folder of this build, the SDL display, a
// per-user folder from XDG_DATA_HOME), the menu is closed, and the loop runs
// for N seconds of the monotonic clock (default 60). Prints the real and the
// game milliseconds, their difference in percent, the frames run and the
// presents made. Run it under Xvfb or with SDL_VIDEODRIVER=dummy:
//   quillory-clock-drift [SECONDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/GameLoop.h"
#include "app/MainUnit.h"
#include "app/Startup.h"
#include "app/u_CheckSystem2D.h"
#include "services/u_HiTimer.h"
#include "menus/u_GlobalState.h"
#include "platform/SdlDisplay.h"

int main(int argc, char** argv) {
  using namespace std::chrono;
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  q::TSdlDisplay display;
  if (!display.Available()) {
    std::fprintf(stderr, "no display (set DISPLAY or SDL_VIDEODRIVER=dummy)\n");
    return 1;
  }
  q::SetDisplay(&display);
  q::SetSoundDeviceProbe(nullptr);
  const std::string exe = std::filesystem::path(QUILLORY_DATA_DIR).parent_path().string();
  if (!q::StartupChecks(exe)) return 1;
  q::InstallMainHooks();
  q::SetHiTimerSource(&q::LoopTimerSource());
  display.CreateMainWindow("Quillory", q::FormClientWidth, q::FormClientHeight);
  q::FormCreate();
  display.ShowMainWindow();
  if (q::MenuOpen) q::ToggleMenu(false);  // play
  q::ResetLoopState();
  // The first frame counts the time since the form's creation ended; the
  // measurement starts after it.
  while (q::LoopState.FramesRun == 0) q::LoopStep();
  const auto t0 = steady_clock::now();
  const std::uint32_t c0 = q::GameClock;
  // The frame times as measured, and what each added to the clock.
  double rawSum = 0;
  std::uint64_t seen = 0, steps[40] = {};
  while (steady_clock::now() - t0 < std::chrono::seconds(seconds) && !q::MainState.LoopEnded) {
    q::LoopStep();
    if (q::LoopState.FramesRun != seen) {
      seen = q::LoopState.FramesRun;
      rawSum += q::HiTimer.Elapsed() * 1000.0;
      ++steps[std::min<std::uint32_t>(q::FrameClockStep(q::HiTimer.Elapsed()), 39)];
    }
  }
  const double real = duration<double, std::milli>(steady_clock::now() - t0).count();
  const double game = static_cast<double>(q::GameClock - c0);
  std::printf("real %.1f ms, GameClock %.0f ms, difference %+.3f %%, frames %llu (%.1f a second), presents %llu\n",
              real, game, (game - real) / real * 100.0, static_cast<unsigned long long>(q::LoopState.FramesRun),
              static_cast<double>(q::LoopState.FramesRun) * 1000.0 / real,
              static_cast<unsigned long long>(q::LoopState.Presents));
  std::printf("measured frame times sum %.1f ms; steps:", rawSum);
  for (int i = 0; i < 40; ++i)
    if (steps[i]) std::printf(" %d ms x %llu", i, static_cast<unsigned long long>(steps[i]));
  std::printf("\n");
  q::SetDisplay(nullptr);
  return 0;
}
