#include "services/u_KQSound.h"

#include <cstring>

#include "platform/SoundLib.h"
#include "services/u_Encrypt.h"

namespace q {

namespace {

std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint32_t Be32(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// False for a WAV or AIFF file whose format chunk gives no channels or more
// than 8, no sample rate, no block size or no sample size, or (plain samples)
// a block size that does not match channels and sample size: SDL's decoders
// divide by what they derive from these (a division by zero, SIGFPE, in SDL2
// 2.26 / SDL2_mixer 2.6 when such a file is opened as music). False too when
// a chunk claims over 16 MB more than the file holds (SDL allocates the
// claimed size first). Other data is left to the library.
constexpr std::size_t MaxChunkExcess = 16u << 20;

bool SoundHeaderUsable(const std::uint8_t* d, std::size_t n) {
  if (n < 12) return true;
  // SDL takes "RIFF" size "WAVE" and also a bare "WAVE" at the start.
  const bool riff = std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WAVE", 4) == 0;
  const bool wav = riff || std::memcmp(d, "WAVE", 4) == 0;
  const bool aiff = std::memcmp(d, "FORM", 4) == 0 && (std::memcmp(d + 8, "AIFF", 4) == 0 || std::memcmp(d + 8, "AIFC", 4) == 0);
  if (!wav && !aiff) return true;
  bool format = false;
  for (std::size_t at = riff || aiff ? 12 : 4; n - at >= 8;) {
    const std::uint32_t len = wav ? Le32(d + at + 4) : Be32(d + at + 4);
    const std::uint8_t* body = d + at + 8;
    const std::size_t room = n - at - 8;
    if (wav && !format && std::memcmp(d + at, "fmt ", 4) == 0) {
      if (room < 16) return false;
      const unsigned tag = body[0] | body[1] << 8, channels = body[2] | body[3] << 8;
      const unsigned align = body[12] | body[13] << 8, bits = body[14] | body[15] << 8;
      const bool pcm = tag == 1 || tag == 3;  // integer or float samples
      if (!(channels >= 1 && channels <= 8 && Le32(body + 4) != 0 && align != 0 &&
            (!pcm || ((bits == 8 || bits == 16 || bits == 24 || bits == 32) && align == channels * bits / 8))))
        return false;
      format = true;
    } else if (aiff && !format && std::memcmp(d + at, "COMM", 4) == 0) {
      if (room < 18) return false;
      const unsigned channels = body[0] << 8 | body[1], bits = body[6] << 8 | body[7];
      bool rate = false;  // the 80-bit rate is not zero
      for (int i = 8; i < 18; ++i) rate = rate || body[i] != 0;
      if (!(channels >= 1 && channels <= 8 && bits != 0 && rate)) return false;
      format = true;
    }
    // A chunk that claims far more bytes than the file holds: the decoder
    // would allocate what it claims (gigabytes for a few bytes of file). A
    // file cut short is left to the decoder.
    if (len > room && len - room > MaxChunkExcess) return false;
    at += 8 + static_cast<std::size_t>(len) + (len & 1);
    if (at >= n) break;
  }
  return true;
}

}  // namespace

std::uint8_t StartSoundLibrary(std::uint16_t MixRate, std::uint8_t MaxChannels, std::uint8_t Flags) {
  ISoundLibrary& lib = SoundLibrary();
  std::uint8_t result = 0;
  if (lib.GetVersion() < MinSoundLibraryVersion) result = 1;
  if (!lib.Init(MixRate, MaxChannels, Flags)) result = 2;
  return result;
}

bool LoadSampleFile(const std::string& Name, TSampleHandle& Sample, std::int32_t BaseKey) {
  TMemoryStream s;
  LoadScrambledFileInto(Name, sdUnscramble, s, BaseKey);
  Sample = SoundHeaderUsable(s.Memory(), s.Size()) ? SoundLibrary().SampleLoad(s.Memory(), s.Size()) : 0;
  return Sample != 0;
}

bool OpenStreamFile(const std::string& Name, TMemoryStream& Data, TStreamHandle& Stream, std::int32_t BaseKey) {
  Data.Clear();
  LoadScrambledFileInto(Name, sdUnscramble, Data, BaseKey);
  Stream = SoundHeaderUsable(Data.Memory(), Data.Size()) ? SoundLibrary().StreamOpen(Data.Memory(), Data.Size()) : 0;
  return Stream != 0 && Data.Size() != 0;
}

void SetSampleLoop(TSampleHandle& Sample) { SoundLibrary().SampleSetLoop(Sample); }
void SetStreamLoop(TStreamHandle& Stream) { SoundLibrary().StreamSetLoop(Stream); }
void PlaySample(TChannel& Channel, TSampleHandle& Sample) { Channel = SoundLibrary().PlaySound(Sample); }
void PlayStream(TChannel& Channel, TStreamHandle& Stream) { Channel = SoundLibrary().StreamPlay(Stream); }
void StopChannel(TChannel& Channel) { SoundLibrary().StopSound(Channel); }
void StopStream(TStreamHandle& Stream) { SoundLibrary().StreamStop(Stream); }
void FreeSample(TSampleHandle& Sample) { SoundLibrary().SampleFree(Sample); }
void CloseStream(TStreamHandle& Stream) { SoundLibrary().StreamClose(Stream); }
bool ChannelPlaying(TChannel& Channel) { return SoundLibrary().IsPlaying(Channel); }
void SetChannelVolume(TChannel& Channel, std::uint8_t Volume) { SoundLibrary().SetVolume(Channel, Volume); }
void StopSoundLibrary() { SoundLibrary().Close(); }

}  // namespace q
