#include "services/u_KQSound.h"

#include "platform/SoundLib.h"
#include "services/u_Encrypt.h"

namespace q {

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
  Sample = SoundLibrary().SampleLoad(s.Memory(), s.Size());
  return Sample != 0;
}

bool OpenStreamFile(const std::string& Name, TMemoryStream& Data, TStreamHandle& Stream, std::int32_t BaseKey) {
  Data.Clear();
  LoadScrambledFileInto(Name, sdUnscramble, Data, BaseKey);
  Stream = SoundLibrary().StreamOpen(Data.Memory(), Data.Size());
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
