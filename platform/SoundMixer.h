// The sound library over SDL2_mixer: the one that really plays. A program that
// links the quillory_sound_mixer target plays through it by default.
//
// How it keeps the rules of ISoundLibrary over SDL_mixer:
// - Channel numbers are our own: 1, 2, 3, ... one fresh number per playback,
//   never reused. Each names the mixer channel it was started on (or the
//   music). The layer remembers, per mixer channel, which number started its
//   current playback; a number that is no longer the owner is an ended
//   playback: it reports not playing, and stopping it or setting its volume
//   does nothing. -1, 0 and unknown numbers name nothing; SDL_mixer's "every
//   channel" (-1) is never passed on.
// - Sample handles and stream handles are our own numbers too (0 = none); an
//   unknown or freed handle does nothing.
// - The layer chooses a free mixer channel itself, puts its volume back to full
//   and only then starts the sound on it, so a new playback never inherits the
//   volume of an old one.
// - Looping is kept with the sample or stream and used when it starts playing.
// - The music's channel number sets the music's volume (0..255 scaled to
//   SDL_mixer's 0..128).
// - A stream reads the caller's bytes in place (SDL_RWFromConstMem); they must
//   stay unmoved until the stream is closed. A sample is decoded into the
//   mixer's own memory at once.
// - Before Init and after Close every call does nothing.
// - No callback of the mixer's thread is registered: all bookkeeping lives on
//   the caller's thread, so nothing of the game is ever touched from the
//   mixer's thread.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/SoundLib.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;
struct SDL_RWops;

namespace q {

// The layer's own version, as GetVersion reports it.
constexpr float MixerLayerVersion = 3.80f;

class TMixerSoundLibrary final : public ISoundLibrary {
 public:
  TMixerSoundLibrary() = default;
  ~TMixerSoundLibrary() override;
  TMixerSoundLibrary(const TMixerSoundLibrary&) = delete;
  TMixerSoundLibrary& operator=(const TMixerSoundLibrary&) = delete;

  float GetVersion() override;
  bool Init(std::uint16_t mixRate, std::uint8_t maxChannels, std::uint8_t flags) override;
  std::uint32_t SampleLoad(const std::uint8_t* data, std::size_t size) override;
  void SampleSetLoop(std::uint32_t sample) override;
  void SampleFree(std::uint32_t sample) override;
  std::uint32_t StreamOpen(const std::uint8_t* data, std::size_t size) override;
  void StreamSetLoop(std::uint32_t stream) override;
  std::int32_t PlaySound(std::uint32_t sample) override;
  std::int32_t StreamPlay(std::uint32_t stream) override;
  void StopSound(std::int32_t channel) override;
  void StreamStop(std::uint32_t stream) override;
  void StreamClose(std::uint32_t stream) override;
  bool IsPlaying(std::int32_t channel) override;
  void SetVolume(std::int32_t channel, std::uint8_t volume) override;
  void Close() override;

  // For tests: whether the library is started, and the mixer volume (0..128)
  // of the playback that channel names, -1 when it names none that is current.
  bool Started() const { return started_; }
  int MixerVolumeOf(std::int32_t channel);
  // The mixer channel that channel was started on (-2 for the music), -1 when none.
  int MixerChannelOf(std::int32_t channel) const;

 private:
  struct TSample {
    Mix_Chunk* Chunk = nullptr;
    bool Loop = false;
  };
  struct TStream {
    Mix_Music* Music = nullptr;
    SDL_RWops* Source = nullptr;
    bool Loop = false;
  };
  static constexpr int MusicSlot = -2;

  // The mixer channel (or MusicSlot) of a current playback, -1 when ended or unknown.
  int CurrentMixerChannel(std::int32_t channel) const;
  std::int32_t NewChannelNumber();
  void HaltStreamIfPlaying(std::uint32_t stream);

  bool started_ = false;
  std::uint32_t nextHandle_ = 1;
  std::int32_t nextChannel_ = 1;
  std::map<std::uint32_t, TSample> samples_;
  std::map<std::uint32_t, TStream> streams_;
  // Per mixer channel: the number of the playback started on it last (0: none).
  std::vector<std::int32_t> owner_;
  std::int32_t musicOwner_ = 0;
  std::uint32_t playingStream_ = 0;
  // Channel number -> mixer channel, only for numbers that still own one.
  std::map<std::int32_t, int> where_;
};

// The program's one mixer library (the default once this target is linked).
TMixerSoundLibrary& MixerSoundLibrary();

}  // namespace q
