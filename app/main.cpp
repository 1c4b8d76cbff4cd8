// The game's executable: the SDL display, then the main block
// (app/Startup.h). The sound device probe is the SDL layer's
// (AudioOutputPresent, the system checks' default).
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/Startup.h"
#include "platform/Display.h"
#include "platform/SdlDisplay.h"

namespace {

std::string ExecutableFolder(const char* Argv0) {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string path = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string(Argv0 ? Argv0 : ".");
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// A desktop to open windows on: X11 or Wayland, or a video driver chosen on
// purpose with SDL_VIDEODRIVER. Without one SDL would start its invisible
// offscreen driver and the game would run where nobody sees it.
bool DesktopNamed() {
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* s = std::getenv(v);
    if (s && *s) return true;
  }
  return false;
}

}  // namespace

int main(int, char** argv) {
  if (!DesktopNamed()) {
    std::cerr << "Quillory needs a graphical desktop: neither DISPLAY nor WAYLAND_DISPLAY is set.\n";
    return 1;
  }
  q::TSdlDisplay display;
  if (!display.Available()) {
    std::cerr << "Quillory needs a graphical desktop: no display could be opened"
                 " (is DISPLAY or WAYLAND_DISPLAY set?).\n";
    return 1;
  }
  q::SetDisplay(&display);
  const int code = q::RunQuillory(ExecutableFolder(argv[0]));
  q::SetDisplay(nullptr);
  return code;
}
