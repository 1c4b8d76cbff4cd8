// Loading the thirteen default effects and the fallback music from the data
// folder through the SDL2_mixer layer, against reading (and unscrambling) the
// same files' bytes alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/u_MahJongg.h"
#include "game/u_MahJonggSounds.h"
#include "menus/u_GlobalState.h"
#include "platform/FileSys.h"
#include "platform/SoundMixer.h"
#include "services/u_Encrypt.h"
#include "services/u_KQSound.h"

namespace {

using namespace q;

// Lists the effects' default files, whose slots count from 1 up to and including SoundSlotCount,
// and the one music file. Both byte-reading benchmarks use this list.
std::vector<std::string> Files() {
  std::vector<std::string> f;
  for (std::uint8_t slot = 1; slot <= SoundSlotCount; ++slot) f.push_back(DefaultSoundFile(slot));
  f.push_back("Music\\Autumn.ogg");
  return f;
}

// The final 0 in setenv keeps a driver already chosen in the environment; the dummy one is only
// the default. The working directory stays in the data folder afterwards.
void EnterDataFolder() {
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::filesystem::current_path(QUILLORY_DATA_DIR);
  ScrambleKey = BuildScrambleKey;
}

void BM_LoadSoundsAndMusic(benchmark::State& state) {
  EnterDataFolder();
  // Must succeed before anything is loaded; a nonzero result counts as failure.
  if (StartSoundLibrary(22050, 16, 0) != 0) {
    state.SkipWithError("the sound library does not start");
    return;
  }
  SoundAvailable = true;
  BoardName = "Purple";
  TileSetName = "MahJongg";
  for (auto _ : state) {
    for (std::uint8_t slot = 1; slot <= SoundSlotCount; ++slot) SampleIsDefault[slot] = false;  // load all again
    LoadSounds();
    LoadMusic("Autumn");
    benchmark::DoNotOptimize(SampleHandles[ssError]);
  }
  // The handles live in shared variables, so they are released before ResetSoundState, and while
  // the library is still running. Stopping the library comes last.
  for (std::uint8_t slot = 1; slot <= SoundSlotCount; ++slot) FreeSample(SampleHandles[slot]);
  CloseStream(MusicStreamHandle);
  ResetSoundState();
  StopSoundLibrary();
}
BENCHMARK(BM_LoadSoundsAndMusic)->Unit(benchmark::kMillisecond);

void BM_ReadBytesOnly(benchmark::State& state) {
  EnterDataFolder();
  // Built before the loop, so putting the names together is not timed.
  const auto files = Files();
  for (auto _ : state) {
    for (const auto& f : files) benchmark::DoNotOptimize(ReadFileBytes(f));
  }
}
BENCHMARK(BM_ReadBytesOnly)->Unit(benchmark::kMillisecond);

void BM_ReadAndUnscramble(benchmark::State& state) {
  EnterDataFolder();
  const auto files = Files();
  for (auto _ : state) {
    // Goes through the same files as BM_ReadBytesOnly, so the difference between the two times is
    // roughly the cost of unscrambling.
    for (const auto& f : files) benchmark::DoNotOptimize(LoadScrambledFile(f, sdUnscramble, ScrambleKey));
  }
}
BENCHMARK(BM_ReadAndUnscramble)->Unit(benchmark::kMillisecond);

}  // namespace
