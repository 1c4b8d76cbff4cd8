#include "game/u_MahJonggSounds.h"

#include <exception>

#include "game/u_MahJongg.h"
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
    ReportProblem("Sound file " + Name + " cannot be read: " + e.what());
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
      ReportProblem("Sound file " + Fallback + " is missing");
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

void LoadMusic(std::string Name) {
  if (!SoundAvailable) return;
  // Closing ends a playback that is still going on.
  CloseStream(MusicStreamHandle);
  MusicStreamHandle = 0;
  if (!FileExists("Music\\" + Name + ".ogg")) {
    MusicName = "Autumn";
    Name = "Autumn";
  }
  try {
    OpenStreamFile("Music\\" + Name + ".ogg", MusicData, MusicStreamHandle, ScrambleKey);
  } catch (const EGameError&) {
    // A file that cannot be read: "Autumn" in its place, and the name in
    // force names it, so that the settings never keep music that cannot be
    // loaded. The error passes on, so that the caller can tell the player.
    MusicName = "Autumn";
    MusicStreamHandle = 0;
    if (Name == "Autumn") throw;
    const std::exception_ptr failure = std::current_exception();
    try {
      OpenStreamFile("Music\\Autumn.ogg", MusicData, MusicStreamHandle, ScrambleKey);
      SetStreamLoop(MusicStreamHandle);
    } catch (const EGameError& e) {
      MusicStreamHandle = 0;
      ReportProblem(std::string("The default music \"Autumn\" cannot be loaded either: ") + e.what());
    }
    std::rethrow_exception(failure);
  }
  SetStreamLoop(MusicStreamHandle);
}

}  // namespace q
