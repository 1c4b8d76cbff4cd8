#include "platform/SoundLib.h"

namespace q {

namespace {

// Silence: what the game hears when no sound library is available.
class TSilentLibrary final : public ISoundLibrary {
 public:
  float GetVersion() override { return 0.0f; }
  bool Init(std::uint16_t, std::uint8_t, std::uint8_t) override { return false; }
  std::uint32_t SampleLoad(const std::uint8_t*, std::size_t) override { return 0; }
  void SampleSetLoop(std::uint32_t) override {}
  void SampleFree(std::uint32_t) override {}
  std::uint32_t StreamOpen(const std::uint8_t*, std::size_t) override { return 0; }
  void StreamSetLoop(std::uint32_t) override {}
  std::int32_t PlaySound(std::uint32_t) override { return -1; }
  std::int32_t StreamPlay(std::uint32_t) override { return -1; }
  void StopSound(std::int32_t) override {}
  void StreamStop(std::uint32_t) override {}
  void StreamClose(std::uint32_t) override {}
  bool IsPlaying(std::int32_t) override { return false; }
  void SetVolume(std::int32_t, std::uint8_t) override {}
  void Close() override {}
};

ISoundLibrary* gInstalled = nullptr;
// Set (before main) by the SDL2_mixer layer when the program links it; a
// program without it stays silent.
ISoundLibrary* gDefault = nullptr;

ISoundLibrary& SilentLibrary() {
  static TSilentLibrary silent;
  return silent;
}

}  // namespace

ISoundLibrary& SoundLibrary() {
  if (gInstalled) return *gInstalled;
  return gDefault ? *gDefault : SilentLibrary();
}
void SetSoundLibrary(ISoundLibrary* lib) { gInstalled = lib; }
void SetDefaultSoundLibrary(ISoundLibrary* lib) { gDefault = lib; }

}  // namespace q
