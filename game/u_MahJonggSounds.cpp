#include "game/u_MahJonggSounds.h"

#include <exception>

#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "menus/u_GlobalState.h"
#include "platform/Errors.h"
#include "platform/FileSys.h"
#include "platform/Report.h"
#include "services/u_Encrypt.h"

namespace q {

TSoundState Sounds;

namespace {

constexpr const char* SlotStems[SoundSlotCount] = {"Button", "Clack", "Move",   "Reshuffl", "Clock",
                                                   "Lost",   "Solved", "NewHi", "Speed",    "SSpeed",
                                                   "TBack",  "Hint",   "Error"};

// Frees the slot's sample and forgets it, so the slot never names a freed sample.
void EmptySlot(std::uint8_t Slot) {
  if (SampleHandles[Slot] != 0) FreeSample(SampleHandles[Slot]);
  SampleHandles[Slot] = 0;
  ChannelHandles[Slot] = -1;
}

// Loads Name into the slot; a file that cannot be read leaves it silent.
void LoadIntoSlot(const std::string& Name, std::uint8_t Slot) {
  try {
    LoadSampleFile(Name, SampleHandles[Slot], ScrambleKey);
  } catch (const EGameError& e) {
    SampleHandles[Slot] = 0;
    ReportProblem("Sound file \"" + ShownPath(Name) + "\" cannot be read: " + e.what());
  }
}

}  // namespace

const char* SoundSlotStem(std::uint8_t Slot) {
  if (Slot < 1 || Slot > SoundSlotCount) throw ERangeError("Sound slot out of range");
  return SlotStems[Slot - 1];
}

bool SoundSlotOfTileSet(std::uint8_t Slot) { return Slot == ssClack || Slot == ssMove || Slot == ssTBack; }

std::string DefaultSoundFile(std::uint8_t Slot) {
  return std::string("Sounds\\Default_") + SoundSlotStem(Slot) + ".KQV";
}

void PlayGameSound(std::uint8_t Slot) {
  if (!SoundOn) return;
  PlaySample(ChannelHandles[Slot], SampleHandles[Slot]);
}

void LoadSoundSlot(const std::string& Primary, const std::string& Fallback, std::uint8_t Slot) {
  if (Slot < 1 || Slot > SoundSlotCount) throw ERangeError("Sound slot out of range");
  if (FileExists(Primary)) {
    // Loaded again on every call, also when the same file is in the slot.
    EmptySlot(Slot);
    LoadIntoSlot(Primary, Slot);
    SampleIsDefault[Slot] = false;
  } else if (!SampleIsDefault[Slot]) {
    EmptySlot(Slot);
    if (FileExists(Fallback)) {
      LoadIntoSlot(Fallback, Slot);
    } else {
      ReportProblem("Sound file \"" + ShownPath(Fallback) + "\" is missing");
    }
    // Only a slot that really holds its default is spared the next load.
    SampleIsDefault[Slot] = SampleHandles[Slot] != 0;
  }
  // Otherwise the default is in the slot already, and its channel stays.
}

void LoadSounds() {
  if (!SoundAvailable) return;
  for (std::uint8_t slot = 1; slot <= SoundSlotCount; ++slot) {
    const std::string& owner = SoundSlotOfTileSet(slot) ? TileSetName : BoardName;
    LoadSoundSlot("Sounds\\" + owner + "_" + SoundSlotStem(slot) + ".KQV", DefaultSoundFile(slot), slot);
  }
  if (SampleHandles[ssClock] != 0) SetSampleLoop(SampleHandles[ssClock]);
}

namespace {

std::string MusicFile(const std::string& Name) { return "Music\\" + Name + ".ogg"; }

// Opens the music's file into MusicData and the stream, looped; a file that
// does not decode leaves no stream and raises EDataError.
void OpenMusic(const std::string& Name) {
  const std::string file = MusicFile(Name);
  if (!OpenStreamFile(file, MusicData, MusicStreamHandle, ScrambleKey)) {
    CloseStream(MusicStreamHandle);
    MusicStreamHandle = 0;
    MusicData.Clear();
    throw EDataError("The music file \"" + ShownPath(file) + "\" does not decode as music");
  }
  SetStreamLoop(MusicStreamHandle);
}

}  // namespace

void LoadMusic(std::string Name) {
  if (!SoundAvailable) return;
  // Closing ends a playback that is still going on.
  CloseStream(MusicStreamHandle);
  MusicStreamHandle = 0;
  if (!FileExists(MusicFile(Name))) {
    MusicName = "Autumn";
    Name = "Autumn";
  }
  try {
    OpenMusic(Name);
  } catch (const EGameError&) {
    // A file that cannot be read or does not decode: "Autumn" in its place,
    // and the name in force names it, so that the settings never keep music
    // that cannot be loaded. The error passes on, so that the caller can
    // tell the player.
    Sounds.FailedMusic = Name;
    MusicName = "Autumn";
    MusicStreamHandle = 0;
    if (Name == "Autumn") throw;
    const std::exception_ptr failure = std::current_exception();
    try {
      OpenMusic("Autumn");
    } catch (const EGameError& e) {
      MusicStreamHandle = 0;
      ReportProblem(std::string("The default music \"Autumn\" cannot be loaded either: ") + e.what());
    }
    std::rethrow_exception(failure);
  }
}

bool MusicLoads(const std::string& Name, std::string& Why) {
  const std::string file = MusicFile(Name);
  if (!IsPlainAssetName(Name)) {
    Why = "no plain name";
    return false;
  }
  if (Name == Sounds.FailedMusic) {
    Why = "it could not be loaded";
    return false;
  }
  if (!FileExists(file)) {
    Why = "not installed";
    return false;
  }
  try {
    TMemoryStream data;
    if (!SoundAvailable) {
      LoadScrambledFileInto(file, sdUnscramble, data, ScrambleKey);
      return true;
    }
    TStreamHandle probe = 0;
    const bool opened = OpenStreamFile(file, data, probe, ScrambleKey);
    CloseStream(probe);
    if (!opened) {
      Why = "it does not decode as music";
      return false;
    }
  } catch (const EGameError& e) {
    Why = e.what();
    return false;
  }
  return true;
}

}  // namespace q
