/*
 * Turns the game's handles and channel numbers into SDL_mixer chunks, music and channels. Init
 * opens the device and sizes the channel table, loading fills the sample and stream maps, and
 * playing links a fresh number to a mixer channel through owner_ and where_. Later calls on a
 * playback look their number up in where_ first, so a stale number stops there. Close frees what
 * is still loaded before it shuts the mixer, and Init may then be called again.
 */
#include "platform/SoundMixer.h"

#include <cstring>

#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>

namespace q {

namespace {

// 0..255 on the game's side to SDL_mixer's 0..128, to the nearest step.
int MixerVolume(std::uint8_t volume) { return (volume * MIX_MAX_VOLUME * 2 + 255) / 510; }

}  // namespace

TMixerSoundLibrary::~TMixerSoundLibrary() { Close(); }

float TMixerSoundLibrary::GetVersion() {
  // The layer needs SDL_mixer 2.0.2 or later (music from memory with its own
  // looping); an older one makes the layer report itself as too old.
  const SDL_version* v = Mix_Linked_Version();
  const bool recentEnough =
      v != nullptr && SDL_VERSIONNUM(v->major, v->minor, v->patch) >= SDL_VERSIONNUM(2, 0, 2);
  return recentEnough ? MixerLayerVersion : 0.0f;
}

// A second call while started returns true and ignores its arguments. Each failure undoes the
// steps before it, so a failed Init leaves nothing running and can be tried again.
bool TMixerSoundLibrary::Init(std::uint16_t mixRate, std::uint8_t maxChannels, std::uint8_t) {
  if (started_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(mixRate != 0 ? mixRate : 22050, AUDIO_S16SYS, 2, 512) != 0) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // Zero asks for 16 channels. owner_ gets one entry for each channel actually allocated, and
  // PlaySound searches exactly that range.
  const int n = Mix_AllocateChannels(maxChannels != 0 ? maxChannels : 16);
  owner_.assign(static_cast<std::size_t>(n > 0 ? n : 0), 0);
  where_.clear();
  musicOwner_ = 0;
  playingStream_ = 0;
  Mix_VolumeMusic(MIX_MAX_VOLUME);
  started_ = true;
  return true;
}

namespace {
// A RIFF WAVE file whose chunks claim more bytes than the data holds: SDL
// would allocate the claimed size (up to 4 GB) before reading what is there.
bool WaveChunksOverrun(const std::uint8_t* data, std::size_t size) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
  std::size_t at = 12;
  // at never passes size, so the subtraction cannot wrap. With 20 bytes and a chunk header at 12,
  // at becomes 20: a length of 0 ends the loop with false, while a length of 10 exceeds the 0
  // bytes left and gives true.
  while (size - at >= 8) {
    const std::uint32_t len = static_cast<std::uint32_t>(data[at + 4]) | static_cast<std::uint32_t>(data[at + 5]) << 8 |
                              static_cast<std::uint32_t>(data[at + 6]) << 16 |
                              static_cast<std::uint32_t>(data[at + 7]) << 24;
    at += 8;
    // Comparing with the bytes left, rather than adding len to at first, keeps a huge length from
    // overflowing where size_t has 32 bits.
    if (len > size - at) return true;
    at += len;
    if (len % 2 == 1 && at < size) ++at;  // chunks are padded to an even length
  }
  return false;
}
}  // namespace

std::uint32_t TMixerSoundLibrary::SampleLoad(const std::uint8_t* data, std::size_t size) {
  // SDL_RWFromConstMem takes its size as an int, hence the upper limit.
  if (!started_ || data == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return 0;
  if (WaveChunksOverrun(data, size)) return 0;
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (rw == nullptr) return 0;
  // The 1 makes SDL_mixer close rw itself, on failure too, so it must not be closed here.
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);  // decoded into the mixer's own memory
  if (chunk == nullptr) return 0;
  std::uint32_t h = nextHandle_++;
  // The counter wraps to 0 after 2^32 handles, and 0 means failure to the caller. Samples and
  // streams draw from the same counter.
  if (h == 0) h = nextHandle_++;
  samples_[h] = TSample{chunk, false};
  return h;
}

void TMixerSoundLibrary::SampleSetLoop(std::uint32_t sample) {
  auto it = samples_.find(sample);
  if (started_ && it != samples_.end()) it->second.Loop = true;
}

void TMixerSoundLibrary::SampleFree(std::uint32_t sample) {
  auto it = samples_.find(sample);
  if (!started_ || it == samples_.end()) return;
  Mix_FreeChunk(it->second.Chunk);  // halts every channel that plays it first
  samples_.erase(it);
}

std::uint32_t TMixerSoundLibrary::StreamOpen(const std::uint8_t* data, std::size_t size) {
  if (!started_ || data == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return 0;
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (rw == nullptr) return 0;
  // The 0 leaves rw in our hands: it is closed below if loading fails, and otherwise kept as the
  // stream's Source until the music is freed.
  Mix_Music* music = Mix_LoadMUS_RW(rw, 0);  // reads the caller's bytes while open
  if (music == nullptr) {
    SDL_RWclose(rw);
    return 0;
  }
  std::uint32_t h = nextHandle_++;
  if (h == 0) h = nextHandle_++;
  streams_[h] = TStream{music, rw, false};
  return h;
}

void TMixerSoundLibrary::StreamSetLoop(std::uint32_t stream) {
  auto it = streams_.find(stream);
  if (started_ && it != streams_.end()) it->second.Loop = true;
}

std::int32_t TMixerSoundLibrary::NewChannelNumber() {
  if (nextChannel_ <= 0) nextChannel_ = 1;  // after 2^31 playbacks
  return nextChannel_++;
}

std::int32_t TMixerSoundLibrary::PlaySound(std::uint32_t sample) {
  auto it = samples_.find(sample);
  if (!started_ || it == samples_.end()) return -1;
  // Only this thread starts playbacks, so a channel found idle stays idle
  // until it is started here.
  int free = -1;
  // The first idle channel is taken. When all are busy the new sound is dropped with -1; no
  // running sound is cut off for it.
  for (std::size_t i = 0; i < owner_.size(); ++i) {
    if (Mix_Playing(static_cast<int>(i)) == 0) {
      free = static_cast<int>(i);
      break;
    }
  }
  if (free < 0) return -1;
  Mix_Volume(free, MIX_MAX_VOLUME);
  // The mixer's loop count is the number of repeats: -1 repeats without end, 0 plays once.
  if (Mix_PlayChannel(free, it->second.Chunk, it->second.Loop ? -1 : 0) < 0) return -1;
  const std::int32_t c = NewChannelNumber();
  std::int32_t& owner = owner_[static_cast<std::size_t>(free)];
  // The number that last used this mixer channel loses its entry. If channel 0 was started as
  // number 5 and now starts as 9, where_ drops 5 and maps 9 to 0, so a late StopSound(5) cannot
  // silence the new sound.
  if (owner != 0) where_.erase(owner);
  owner = c;
  where_[c] = free;
  return c;
}

std::int32_t TMixerSoundLibrary::StreamPlay(std::uint32_t stream) {
  auto it = streams_.find(stream);
  if (!started_ || it == streams_.end()) return -1;
  Mix_VolumeMusic(MIX_MAX_VOLUME);
  if (Mix_PlayMusic(it->second.Music, it->second.Loop ? -1 : 0) != 0) return -1;
  const std::int32_t c = NewChannelNumber();
  // There is only one music slot, so starting a stream retires the number of the one before, even
  // when it is the same stream.
  if (musicOwner_ != 0) where_.erase(musicOwner_);
  musicOwner_ = c;
  where_[c] = MusicSlot;
  playingStream_ = stream;
  return c;
}

// A number keeps its entry after its sound has ended, until the slot is used again. A result other
// than -1 therefore doesn't prove that anything is audible; IsPlaying still asks the mixer.
int TMixerSoundLibrary::CurrentMixerChannel(std::int32_t channel) const {
  if (!started_ || channel <= 0) return -1;
  auto it = where_.find(channel);
  return it == where_.end() ? -1 : it->second;
}

int TMixerSoundLibrary::MixerChannelOf(std::int32_t channel) const { return CurrentMixerChannel(channel); }

void TMixerSoundLibrary::StopSound(std::int32_t channel) {
  const int mc = CurrentMixerChannel(channel);
  if (mc == -1) return;
  if (mc == MusicSlot) {
    Mix_HaltMusic();
    playingStream_ = 0;
  } else {
    Mix_HaltChannel(mc);
  }
}

void TMixerSoundLibrary::HaltStreamIfPlaying(std::uint32_t stream) {
  // Only the stream started last can be in the music slot. Stopping or closing another one must
  // leave the music running.
  if (stream != 0 && stream == playingStream_) {
    Mix_HaltMusic();
    playingStream_ = 0;
  }
}

void TMixerSoundLibrary::StreamStop(std::uint32_t stream) {
  if (started_) HaltStreamIfPlaying(stream);
}

void TMixerSoundLibrary::StreamClose(std::uint32_t stream) {
  auto it = streams_.find(stream);
  if (!started_ || it == streams_.end()) return;
  // The order matters: the music is halted, then freed, and only then is its source closed,
  // because the music reads from that source.
  HaltStreamIfPlaying(stream);
  Mix_FreeMusic(it->second.Music);
  SDL_RWclose(it->second.Source);
  streams_.erase(it);
}

bool TMixerSoundLibrary::IsPlaying(std::int32_t channel) {
  const int mc = CurrentMixerChannel(channel);
  if (mc == -1) return false;
  if (mc == MusicSlot) return Mix_PlayingMusic() != 0;
  return Mix_Playing(mc) != 0;
}

void TMixerSoundLibrary::SetVolume(std::int32_t channel, std::uint8_t volume) {
  const int mc = CurrentMixerChannel(channel);
  if (mc == -1) return;
  if (mc == MusicSlot) {
    // Scaled with rounding: 255 gives 65535 / 510 = 128, and 1 gives 511 / 510 = 1, so the
    // quietest step is still not silence.
    Mix_VolumeMusic(MixerVolume(volume));
  } else {
    Mix_Volume(mc, MixerVolume(volume));
  }
}

int TMixerSoundLibrary::MixerVolumeOf(std::int32_t channel) {
  const int mc = CurrentMixerChannel(channel);
  if (mc == -1) return -1;
  // A volume of -1 makes SDL_mixer report the current volume without changing it.
  return mc == MusicSlot ? Mix_VolumeMusic(-1) : Mix_Volume(mc, -1);
}

// Safe to call twice, as the destructor may do after an explicit Close. The handle and channel
// counters are not reset, so numbers handed out before stay unknown after a new Init.
void TMixerSoundLibrary::Close() {
  if (!started_) return;
  Mix_HaltMusic();
  Mix_HaltChannel(-1);  // every channel: the whole library shuts down
  for (auto& [h, s] : samples_) Mix_FreeChunk(s.Chunk);
  for (auto& [h, s] : streams_) {
    Mix_FreeMusic(s.Music);
    SDL_RWclose(s.Source);
  }
  samples_.clear();
  streams_.clear();
  where_.clear();
  owner_.clear();
  musicOwner_ = 0;
  playingStream_ = 0;
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  started_ = false;
}

TMixerSoundLibrary& MixerSoundLibrary() {
  static TMixerSoundLibrary mixer;
  return mixer;
}

namespace {

// Linking this target makes the mixer the program's sound library.
struct TMixerRegistrar {
  // gDefault starts as a constant null, set before any constructor runs, so this assignment holds
  // whichever source's statics are built first. The function-local static likewise exists by the
  // time its address is taken.
  TMixerRegistrar() { SetDefaultSoundLibrary(&MixerSoundLibrary()); }
} gMixerRegistrar;

}  // namespace

}  // namespace q
