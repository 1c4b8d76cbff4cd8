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
  // The music that LoadMusic last failed to open (reported then): a saved
  // game naming it keeps the music in force without a second report.
  std::string FailedMusic;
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

// The file stem of a slot ("Button" ... "Error").
const char* SoundSlotStem(std::uint8_t Slot);
// Whether a slot's sound comes with the tile set (Clack, Move, TBack) rather
// than the board.
bool SoundSlotOfTileSet(std::uint8_t Slot);
// "Sounds\Default_" + stem + ".KQV".
std::string DefaultSoundFile(std::uint8_t Slot);

// Loads Primary into the slot when the file exists, else Fallback unless the
// slot holds it already. A slot whose file is missing or cannot be read stays
// silent (sample 0); a freed sample never stays in the slot.
void LoadSoundSlot(const std::string& Primary, const std::string& Fallback, std::uint8_t Slot);
// All thirteen slots for the current board and tile set; the Clock slot loops.
// Nothing when SoundAvailable is false.
void LoadSounds();
// Opens "Music\" + Name + ".ogg" into MusicData (or the music "Autumn", which
// then becomes MusicName, when that file is missing) and makes it loop; it does
// not start playing. Nothing when SoundAvailable is false. A file that
// exists but cannot be read or does not decode is replaced by "Autumn" too
// (MusicName then names "Autumn", or the stream stays 0 when that fails as
// well) and its error passes on, so that the caller reports it once. A
// missing "Autumn" raises EFOpenError.
void LoadMusic(std::string Name);
// Whether the music Name would load: a plain name whose file is there, can be
// read and, with a sound output, opens as a stream (which is closed again;
// the music in force is not touched). Without a sound output a file that can
// be read is enough. Why when it would not.
bool MusicLoads(const std::string& Name, std::string& Why);

}  // namespace q
