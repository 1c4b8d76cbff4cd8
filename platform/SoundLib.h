// The sound library beneath u_KQSound: samples and one looping stream from
// memory, played on numbered channels that can be stopped, tested and set in
// volume. The game talks to it only through u_KQSound.
//
// Rules every implementation keeps:
// - a channel of -1 and a handle of 0 mean "none": every call with them does nothing;
// - a channel number names one playback: once it has ended, the number never
//   reports another sound as playing, and stopping it or setting its volume
//   never touches a later playback;
// - looping is a property of a sample or of the stream, set before playing;
// - a sample keeps its own copy of the bytes; a stream reads from the caller's
//   bytes, which stay unmoved until the stream is closed;
// - every call before the start or after the shut-down does nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace q {

class ISoundLibrary {
 public:
  virtual ~ISoundLibrary() = default;
  // The library's version, as major + minor / 100 (3.74 is the oldest the game takes).
  virtual float GetVersion() = 0;
  virtual bool Init(std::uint16_t mixRate, std::uint8_t maxChannels, std::uint8_t flags) = 0;
  virtual std::uint32_t SampleLoad(const std::uint8_t* data, std::size_t size) = 0;  // 0: failed
  virtual void SampleSetLoop(std::uint32_t sample) = 0;
  virtual void SampleFree(std::uint32_t sample) = 0;
  virtual std::uint32_t StreamOpen(const std::uint8_t* data, std::size_t size) = 0;  // 0: failed
  virtual void StreamSetLoop(std::uint32_t stream) = 0;
  virtual std::int32_t PlaySound(std::uint32_t sample) = 0;   // the new channel, -1 when none
  virtual std::int32_t StreamPlay(std::uint32_t stream) = 0;  // the new channel, -1 when none
  virtual void StopSound(std::int32_t channel) = 0;
  virtual void StreamStop(std::uint32_t stream) = 0;
  virtual void StreamClose(std::uint32_t stream) = 0;
  virtual bool IsPlaying(std::int32_t channel) = 0;
  virtual void SetVolume(std::int32_t channel, std::uint8_t volume) = 0;  // 0..255
  virtual void Close() = 0;
};

// The library in use: the real one unless a test installed another.
ISoundLibrary& SoundLibrary();
// Installs lib (not owned) in place of the real one; nullptr puts the real one back.
void SetSoundLibrary(ISoundLibrary* lib);
// The real one: the SDL2_mixer layer sets itself here when the program links
// it (quillory_sound_mixer); without it the real one is silent.
void SetDefaultSoundLibrary(ISoundLibrary* lib);

}  // namespace q
