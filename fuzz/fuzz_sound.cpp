// Sound and music files through the real SDL2_mixer layer (dummy audio
// driver): the input as a sound slot's file (decoded whole into a sample) and
// as a music file (opened as a stream and played for a moment).
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "game/u_MahJonggSounds.h"
#include "menus/u_GlobalState.h"
#include "platform/Errors.h"
#include "platform/Report.h"
#include "services/u_KQSound.h"

using namespace q;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qf::Init();
  static bool once = [] {
    if (StartSoundLibrary(22050, 16, 0) != 0) std::abort();
    return true;
  }();
  (void)once;
  ClearReportedProblems();
  SoundAvailable = true;
  SoundOn = true;
  qf::WriteScrambled("Sounds\\Fz.KQV", data, size);
  LoadSoundSlot("Sounds\\Fz.KQV", "Sounds\\Default_Button.KQV", ssButton);
  PlayGameSound(ssButton);
  StopChannel(ChannelHandles[ssButton]);
  if (SampleHandles[ssButton] != 0) FreeSample(SampleHandles[ssButton]);
  SampleHandles[ssButton] = 0;

  qf::WriteScrambled("Music\\Fz.ogg", data, size);
  try {
    LoadMusic("Fz");
    if (MusicStreamHandle != 0) {
      PlayStream(MusicChannel, MusicStreamHandle);
      StopStream(MusicStreamHandle);
      CloseStream(MusicStreamHandle);
      MusicStreamHandle = 0;
    }
  } catch (const EGameError&) {
  }
  return 0;
}
