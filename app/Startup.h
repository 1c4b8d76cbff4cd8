// The program's main block: the start-up checks and folders, the language,
// the installation check, the splash, the main form and the event loop.
#pragma once

#include <cstdint>
#include <string>

namespace q {

// Tests fix the random generator's seed (the program seeds it from the clock).
struct TStartupOptions {
  bool FixedSeed = false;
  std::uint32_t Seed = 0;
};
extern TStartupOptions StartupOptions;

// The text shown when the installation check fails (splash texts 0 and 1).
std::string InstallationMessage();

// Runs the game with the display installed (Display()), the data folder
// being ExecutableFolder + "/DATAS". Returns the exit code: 0 after the
// game's own exit, 1 when the installation is incomplete, 2 when the main
// block failed (the error is reported).
int RunQuillory(const std::string& ExecutableFolder);

// The steps of the main block before the splash (steps 2 to 10): true when
// the game can start; false after the installation message was shown.
bool StartupChecks(const std::string& ExecutableFolder);

}  // namespace q
