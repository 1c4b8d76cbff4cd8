#include "platform/SdlSystem.h"

#include <SDL.h>

#include <cstring>

namespace q {

namespace {

bool DefaultOutputOpens() {
  SDL_AudioSpec want{};
  want.freq = 22050;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;
  SDL_AudioSpec have{};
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
  if (n > 0 && !dummy)
    present = true;
  else if (n != 0)  // the dummy driver's one device, or a driver that cannot count
    present = DefaultOutputOpens();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return present;
}

bool VideoAvailable() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

}  // namespace q
