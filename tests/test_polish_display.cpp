// No display is no display: SDL's invisible drivers, which it falls back on
// when no display answers, count only when SDL_VIDEODRIVER asks for them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/SdlDisplay.h"
#include "platform/SdlSystem.h"

namespace {

using namespace q;

TEST(InvisibleDriver, OnlyAFallbackNobodyAskedFor) {
  const struct {
    const char* driver;
    const char* requested;
    bool fallback;
  } table[] = {
      {"x11", nullptr, false},          {"wayland", nullptr, false},      {nullptr, nullptr, false},
      {"offscreen", nullptr, true},     {"dummy", nullptr, true},         {"offscreen", "offscreen", false},
      {"offscreen", "OFFSCREEN", false}, {"offscreen", "x11,offscreen", false}, {"offscreen", "x11, offscreen ", false},
      {"offscreen", "x11", true},       {"offscreen", "offscreenx", true}, {"offscreen", "", true},
      {"dummy", "dummy", false},        {"dummy", "offscreen", true},     {"x11", "offscreen", false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(row.driver ? row.driver : "(null)") + " / " + (row.requested ? row.requested : "(null)"));
    EXPECT_EQ(InvisibleFallbackDriver(row.driver, row.requested), row.fallback);
  }
}

// Restores the variables the test program's set-up gave.
struct EnvGuard {
  std::string video = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
  std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
  ~EnvGuard() {
    auto put = [](const char* n, const std::string& v) {
      if (v.empty())
        ::unsetenv(n);
      else
        ::setenv(n, v.c_str(), 1);
    };
    put("SDL_VIDEODRIVER", video);
    put("DISPLAY", display);
    put("WAYLAND_DISPLAY", wayland);
  }
};

TEST(InvisibleDriver, NoDisplayAnsweringIsNoVideo) {
  EnvGuard guard;
  ::unsetenv("SDL_VIDEODRIVER");
  ::setenv("DISPLAY", ":31999", 1);  // nobody listens there
  ::setenv("WAYLAND_DISPLAY", "quillory-no-such-wayland-display", 1);
  EXPECT_FALSE(VideoAvailable());
  {
    TSdlDisplay d;
    EXPECT_FALSE(d.Available());
  }
  // Asked for by name, the invisible driver is there.
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EXPECT_TRUE(VideoAvailable());
  TSdlDisplay d;
  EXPECT_TRUE(d.Available());
}

}  // namespace
