// The thirteen sound slots and the music stream.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Bounded.h"
#include "platform/Stream.h"
#include "services/u_KQSound.h"

namespace q {

// SoundSlot numbers.
enum TSoundSlot : std::uint8_t {
  ssButton = 1,
  ssClack = 2,
  ssMove = 3,
  ssReshuffl = 4,
  ssClock = 5,
  ssLost = 6,
  ssSolved = 7,
  ssNewHi = 8,
  ssSpeed = 9,
  ssSSpeed = 10,
  ssTBack = 11,
  ssHint = 12,
  ssError = 13,
};
constexpr int SoundSlotCount = 13;

struct TSoundState {
  BoundedArray<TSampleHandle, 1, SoundSlotCount> SampleHandles{};
  BoundedArray<TChannel, 1, SoundSlotCount> ChannelHandles{};
  BoundedArray<bool, 1, SoundSlotCount> SampleIsDefault{};
  TMemoryStream MusicData;
  TStreamHandle MusicStreamHandle = 0;
  TChannel MusicChannel = -1;
  TSoundState() { ChannelHandles.Fill(-1); }
};

extern TSoundState Sounds;

inline auto& SampleHandles = Sounds.SampleHandles;
inline auto& ChannelHandles = Sounds.ChannelHandles;
inline auto& SampleIsDefault = Sounds.SampleIsDefault;
inline TMemoryStream& MusicData = Sounds.MusicData;
inline TStreamHandle& MusicStreamHandle = Sounds.MusicStreamHandle;
inline TChannel& MusicChannel = Sounds.MusicChannel;

inline void ResetSoundState() { Sounds = TSoundState{}; }

// Plays a game sound: PlaySample on the slot's channel and sample, only when SoundOn.
void PlayGameSound(std::uint8_t Slot);

}  // namespace q
