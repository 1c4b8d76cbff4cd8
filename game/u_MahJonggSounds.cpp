#include "game/u_MahJonggSounds.h"

#include "menus/u_GlobalState.h"

namespace q {

TSoundState Sounds;

void PlayGameSound(std::uint8_t Slot) {
  if (!SoundOn) return;
  PlaySample(ChannelHandles[Slot], SampleHandles[Slot]);
}

}  // namespace q
