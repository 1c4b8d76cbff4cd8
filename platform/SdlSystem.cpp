/*
 * Asks SDL whether sound can be heard and whether windows can be seen, by telling real drivers
 * from the ones that run without hardware. Both availability checks follow one pattern: start the
 * subsystem, question the driver SDL chose, stop the subsystem, then return the answer. The
 * questions must come before the stop, because SDL has a current driver only while its subsystem
 * runs.
 */
#include "platform/SdlSystem.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace q {

namespace {

bool DefaultOutputOpens() {
  SDL_AudioSpec want{};
  want.freq = 22050;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;
  SDL_AudioSpec have{};
  // Any format the device prefers is accepted, so only a device that cannot open at all counts as
  // a failure. SDL opens devices paused, so the trial makes no sound.
  const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
  if (dev == 0) return false;
  SDL_CloseAudioDevice(dev);
  return true;
}

}  // namespace

bool AudioOutputPresent() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  const char* driver = SDL_GetCurrentAudioDriver();
  const bool dummy = driver == nullptr || std::strcmp(driver, "dummy") == 0;
  const int n = SDL_GetNumAudioDevices(0);
  bool present = false;
  // A count of -1 means the driver cannot tell and leads to the trial opening; a count of 0 leaves
  // present false without one.
  if (n > 0 && !dummy)
    present = true;
  else if (n != 0)  // the dummy driver's one device, or a driver that cannot count
    present = DefaultOutputOpens();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return present;
}

bool InvisibleFallbackDriver(const char* Driver, const char* Requested) {
  if (Driver == nullptr) return false;
  if (std::strcmp(Driver, "offscreen") != 0 && std::strcmp(Driver, "dummy") != 0) return false;
  if (Requested == nullptr) return true;
  // SDL reads the request as a list of driver names tried in turn.
  const std::string_view list(Requested), name(Driver);
  std::size_t from = 0;
  // For "x11, Dummy" and the driver "dummy", the first item is "x11"; the second starts at 4 as "
  // Dummy", is trimmed to "Dummy" and matches whatever the case, giving false. The last item sets
  // from to size + 1, which ends the loop. An empty request yields one empty item, matches nothing
  // and gives true.
  while (from <= list.size()) {
    std::size_t to = list.find(',', from);
    if (to == std::string_view::npos) to = list.size();
    std::string_view item = list.substr(from, to - from);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (item.size() == name.size() && SDL_strncasecmp(item.data(), name.data(), name.size()) == 0) return false;
    from = to + 1;
  }
  return true;
}

bool VideoOnInvisibleFallback() {
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (requested == nullptr) requested = std::getenv("SDL_VIDEODRIVER");
  return InvisibleFallbackDriver(SDL_GetCurrentVideoDriver(), requested);
}

bool VideoAvailable() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const bool fallback = VideoOnInvisibleFallback();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return !fallback;
}

}  // namespace q
