// The sound wrapper and the sound slots over the recording fake library.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/u_MahJongg.h"
#include "game/u_MahJonggSounds.h"
#include "menus/u_GlobalState.h"
#include "platform/Errors.h"
#include "services/u_Encrypt.h"
#include "services/u_KQSound.h"
#include "tests/FakeSoundLibrary.h"
#include "tests/TestSupport.h"

namespace {

using namespace q;

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

int CountCalls(const qt::TFakeSoundLibrary& lib, const std::string& prefix) {
  return static_cast<int>(std::count_if(lib.Calls.begin(), lib.Calls.end(),
                                        [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

// ---- StartSoundLibrary ------------------------------------------------------

struct TStartCase {
  float Version;
  bool InitOk;
  std::uint8_t Expected;
};

class StartSoundLibraryTest : public ::testing::TestWithParam<TStartCase> {};

// 0 started; 1 older than 3.74 (the version is compared first); 2 a failed start,
// which overrides "older" since the start is tried in any case.
TEST_P(StartSoundLibraryTest, ResultOfVersionAndStart) {
  qt::TFakeSoundLibrary lib;
  lib.Version = GetParam().Version;
  lib.InitResult = GetParam().InitOk;
  EXPECT_EQ(StartSoundLibrary(22050, 16, 0), GetParam().Expected);
  // The start is tried also with an old library, with the caller's arguments.
  EXPECT_EQ(lib.Calls, (std::vector<std::string>{"GetVersion", "Init 22050 16 0"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, StartSoundLibraryTest,
                         ::testing::Values(TStartCase{3.74f, true, 0},   // exactly the limit: not older
                                           TStartCase{3.73f, true, 1},   // older, even though it started
                                           TStartCase{3.73f, false, 2},  // a failed start beats an old version
                                           TStartCase{3.74f, false, 2}, TStartCase{3.80f, true, 0}),
                         [](const ::testing::TestParamInfo<TStartCase>& i) {
                           return "v" + std::to_string(std::lround(i.param.Version * 100)) +
                                  (i.param.InitOk ? "_starts" : "_fails");
                         });

// A program without the mixer layer (as this one) is silent: the start fails
// and every other call does no harm.
TEST(SilentLibrary, StartFailsAndEverythingIsHarmless) {
  SetSoundLibrary(nullptr);
  EXPECT_EQ(StartSoundLibrary(22050, 16, 0), 2);
  TSampleHandle s = 0;
  TChannel c = 3;
  PlaySample(c, s);
  EXPECT_EQ(c, -1);
  EXPECT_FALSE(ChannelPlaying(c));
  StopChannel(c);
  FreeSample(s);
  StopSoundLibrary();
}

// ---- Loading files ------------------------------------------------------------

TEST(SoundFiles, SampleGetsTheUnscrambledBytes) {
  qt::TScratchDir dir;
  qt::TFakeSoundLibrary lib;
  const auto wav = Bytes("RIFF\x10\x00\x00\x00WAVEfmt some sample bytes");
  qt::WriteScrambled("Sounds\\Default_Move.KQV", wav);
  TSampleHandle h = 0;
  EXPECT_TRUE(LoadSampleFile("Sounds\\Default_Move.KQV", h, ScrambleKey));
  ASSERT_NE(h, 0u);
  EXPECT_EQ(lib.SampleBytes[h], wav);

  // With a base key of 0 the file is taken as it stands.
  qt::WriteRaw("Sounds/Plain.KQV", Bytes("plain"));
  EXPECT_TRUE(LoadSampleFile("Sounds\\Plain.KQV", h, 0));
  EXPECT_EQ(lib.SampleBytes[h], Bytes("plain"));
}

TEST(SoundFiles, SampleTheLibraryRefusesGivesZeroAndMissingFileRaises) {
  qt::TScratchDir dir;
  qt::TFakeSoundLibrary lib;
  qt::WriteScrambled("Sounds\\Bad.KQV", Bytes("junk"));
  lib.FailLoads = true;
  TSampleHandle h = 7;
  EXPECT_FALSE(LoadSampleFile("Sounds\\Bad.KQV", h, ScrambleKey));
  EXPECT_EQ(h, 0u);
  h = 7;
  EXPECT_THROW(LoadSampleFile("Sounds\\None.KQV", h, ScrambleKey), EFOpenError);
  EXPECT_EQ(h, 7u);
}

TEST(SoundFiles, StreamReadsTheCallersBytesInPlace) {
  qt::TScratchDir dir;
  qt::TFakeSoundLibrary lib;
  const auto ogg = Bytes("OggS and some music");
  qt::WriteScrambled("Music\\Autumn.ogg", ogg);
  TMemoryStream data(Bytes("old content that goes"));
  TStreamHandle s = 0;
  EXPECT_TRUE(OpenStreamFile("Music\\Autumn.ogg", data, s, ScrambleKey));
  EXPECT_NE(s, 0u);
  EXPECT_EQ(data.Bytes, ogg);
  // The library was handed the caller's memory itself, not a copy.
  EXPECT_EQ(lib.StreamData, data.Memory());
  EXPECT_EQ(lib.StreamSize, ogg.size());
}

TEST(SoundFiles, EmptyMusicFileIsRefusedEvenWithAStream) {
  qt::TScratchDir dir;
  qt::TFakeSoundLibrary lib;  // makes a stream of anything, even of nothing
  qt::WriteRaw("Music/Empty.ogg", {});
  TMemoryStream data;
  TStreamHandle s = 0;
  EXPECT_FALSE(OpenStreamFile("Music\\Empty.ogg", data, s, ScrambleKey));
  EXPECT_NE(s, 0u);
  EXPECT_EQ(data.Size(), 0u);
}

// ---- The slots ----------------------------------------------------------------

class SoundSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSoundState();
    ResetGlobalState();
    ResetMahJonggState();
    SoundAvailable = true;
    BoardName = "Purple";
    TileSetName = "MahJongg";
    for (std::uint8_t slot = 1; slot <= SoundSlotCount; ++slot) WriteSound(DefaultSoundFile(slot));
  }
  void TearDown() override { ResetSoundState(); }
  // Each file's content is its own name, so the fake's copy shows which file a slot holds.
  static void WriteSound(const std::string& name) { qt::WriteScrambled(name, Bytes(name)); }
  std::string Holds(std::uint8_t slot) {
    const auto& b = lib.SampleBytes[SampleHandles[slot]];
    return {b.begin(), b.end()};
  }

  qt::TScratchDir dir;
  qt::TFakeSoundLibrary lib;
};

TEST_F(SoundSlotsTest, FallbackChainOfOneSlot) {
  const std::string primary = "Sounds\\Purple_Error.KQV", fallback = DefaultSoundFile(ssError);
  // No own file: the default is loaded and marked.
  LoadSoundSlot(primary, fallback, ssError);
  EXPECT_EQ(Holds(ssError), fallback);
  EXPECT_TRUE(SampleIsDefault[ssError]);
  const TSampleHandle first = SampleHandles[ssError];

  // Already the default: nothing is loaded or freed and the channel stays.
  ChannelHandles[ssError] = 5;
  const auto calls = lib.Calls.size();
  LoadSoundSlot(primary, fallback, ssError);
  EXPECT_EQ(lib.Calls.size(), calls);
  EXPECT_EQ(SampleHandles[ssError], first);
  EXPECT_EQ(ChannelHandles[ssError], 5);

  // An own file: the default is freed, the own file loaded, the channel reset.
  WriteSound(primary);
  LoadSoundSlot(primary, fallback, ssError);
  EXPECT_EQ(Holds(ssError), primary);
  EXPECT_FALSE(SampleIsDefault[ssError]);
  EXPECT_EQ(ChannelHandles[ssError], -1);
  EXPECT_EQ(CountCalls(lib, "SampleFree " + std::to_string(first)), 1);

  // The own file is loaded again on every call.
  const TSampleHandle own = SampleHandles[ssError];
  ChannelHandles[ssError] = 9;
  LoadSoundSlot(primary, fallback, ssError);
  EXPECT_NE(SampleHandles[ssError], own);
  EXPECT_EQ(Holds(ssError), primary);
  EXPECT_EQ(ChannelHandles[ssError], -1);
  EXPECT_EQ(CountCalls(lib, "SampleFree " + std::to_string(own)), 1);
}

TEST_F(SoundSlotsTest, LoadSoundsNamesSlotsAfterTileSetOrBoardAndOnlyClockLoops) {
  WriteSound("Sounds\\MahJongg_Clack.KQV");
  WriteSound("Sounds\\MahJongg_TBack.KQV");
  WriteSound("Sounds\\Purple_Hint.KQV");
  WriteSound("Sounds\\Purple_Move.KQV");  // named after the board: not the Move slot's file
  LoadSounds();
  for (std::uint8_t slot = 1; slot <= SoundSlotCount; ++slot) {
    std::string want = DefaultSoundFile(slot);
    if (slot == ssClack) want = "Sounds\\MahJongg_Clack.KQV";
    if (slot == ssTBack) want = "Sounds\\MahJongg_TBack.KQV";
    if (slot == ssHint) want = "Sounds\\Purple_Hint.KQV";
    EXPECT_EQ(Holds(slot), want) << "slot " << int(slot);
    EXPECT_EQ(lib.SampleLoops.count(SampleHandles[slot]) > 0, slot == ssClock) << "slot " << int(slot);
    EXPECT_EQ(ChannelHandles[slot], -1);
  }
}

TEST_F(SoundSlotsTest, ChangingBoardsReloadsOnlyWhatChanged) {
  WriteSound("Sounds\\Purple_Error.KQV");
  LoadSounds();
  for (std::uint8_t slot = 1; slot <= SoundSlotCount; ++slot) ChannelHandles[slot] = 20 + slot;
  const int loadsBefore = CountCalls(lib, "SampleLoad");

  // A board without files of its own: only the Error slot changes (back to its default).
  BoardName = "Green";
  LoadSounds();
  EXPECT_EQ(CountCalls(lib, "SampleLoad") - loadsBefore, 1);
  EXPECT_EQ(Holds(ssError), DefaultSoundFile(ssError));
  EXPECT_EQ(ChannelHandles[ssError], -1);
  for (std::uint8_t slot = 1; slot < ssError; ++slot) EXPECT_EQ(ChannelHandles[slot], 20 + slot);

  // The same board twice reloads what the board has of its own, every time.
  BoardName = "Purple";
  LoadSounds();
  LoadSounds();
  EXPECT_EQ(CountCalls(lib, "SampleLoad") - loadsBefore, 3);
  EXPECT_EQ(Holds(ssError), "Sounds\\Purple_Error.KQV");
}

// A missing default leaves its slot silent and the load goes on; the slot never
// keeps the handle of the sample that was freed.
TEST_F(SoundSlotsTest, MissingDefaultLeavesSlotSilentAndLoadGoesOn) {
  WriteSound("Sounds\\Purple_Lost.KQV");
  LoadSounds();
  const TSampleHandle lost = SampleHandles[ssLost];
  ASSERT_NE(lost, 0u);
  std::filesystem::remove("Sounds/Default_Lost.KQV");
  std::filesystem::remove("Sounds/Default_Hint.KQV");

  BoardName = "Green";  // no own files: the Lost slot must go back to a default that is gone
  EXPECT_NO_THROW(LoadSounds());
  EXPECT_EQ(SampleHandles[ssLost], 0u);
  EXPECT_EQ(CountCalls(lib, "SampleFree " + std::to_string(lost)), 1);
  EXPECT_FALSE(SampleIsDefault[ssLost]);
  EXPECT_EQ(ChannelHandles[ssLost], -1);
  // The Hint default was loaded before it went, so that slot keeps it; the slots after go on.
  EXPECT_NE(SampleHandles[ssHint], 0u);
  EXPECT_EQ(Holds(ssError), DefaultSoundFile(ssError));

  // A slot left silent tries its default again next time.
  WriteSound("Sounds\\Default_Lost.KQV");
  LoadSounds();
  EXPECT_EQ(Holds(ssLost), "Sounds\\Default_Lost.KQV");
  EXPECT_TRUE(SampleIsDefault[ssLost]);
}

TEST_F(SoundSlotsTest, WithoutSoundNothingIsLoaded) {
  SoundAvailable = false;
  MusicName = "Rain";
  qt::WriteScrambled("Music\\Autumn.ogg", Bytes("OggS"));
  LoadSounds();
  LoadMusic("Rain");
  EXPECT_TRUE(lib.Calls.empty());
  EXPECT_EQ(MusicName, "Rain");
  EXPECT_EQ(MusicStreamHandle, 0u);
  for (std::uint8_t slot = 1; slot <= SoundSlotCount; ++slot) EXPECT_EQ(SampleHandles[slot], 0u);
}

TEST_F(SoundSlotsTest, PlayGameSoundOnlyWhenSoundOn) {
  LoadSounds();
  PlayGameSound(ssMove);
  EXPECT_EQ(ChannelHandles[ssMove], -1);
  EXPECT_TRUE(lib.Playing.empty());
  SoundOn = true;
  PlayGameSound(ssMove);
  const TChannel first = ChannelHandles[ssMove];
  PlayGameSound(ssMove);  // a second playback; the first goes on
  EXPECT_NE(ChannelHandles[ssMove], first);
  EXPECT_EQ(lib.Playing.size(), 2u);
  EXPECT_TRUE(ChannelPlaying(ChannelHandles[ssMove]));
}

// ---- The music ------------------------------------------------------------------

TEST_F(SoundSlotsTest, MusicFallsBackToAutumnAndLoops) {
  qt::WriteScrambled("Music\\Autumn.ogg", Bytes("OggS autumn"));
  qt::WriteScrambled("Music\\Rain.ogg", Bytes("OggS rain"));
  MusicName = "Rain";
  LoadMusic("Rain");
  EXPECT_EQ(MusicName, "Rain");
  EXPECT_EQ(MusicData.Bytes, Bytes("OggS rain"));
  const TStreamHandle rain = MusicStreamHandle;

  MusicName = "Snow";
  LoadMusic("Snow");
  EXPECT_EQ(MusicName, "Autumn");
  EXPECT_EQ(MusicData.Bytes, Bytes("OggS autumn"));
  EXPECT_EQ(lib.StreamData, MusicData.Memory());
  // The old stream is closed before its bytes are replaced; the new one loops.
  const auto close = std::find(lib.Calls.begin(), lib.Calls.end(), "StreamClose " + std::to_string(rain));
  const auto open = std::find(lib.Calls.begin(), lib.Calls.end(), "StreamOpen " + std::to_string(MusicStreamHandle));
  ASSERT_NE(close, lib.Calls.end());
  EXPECT_LT(close, open);
  EXPECT_EQ(lib.Calls.back(), "StreamSetLoop " + std::to_string(MusicStreamHandle));
  EXPECT_TRUE(lib.Playing.empty());  // opening does not play
}

TEST_F(SoundSlotsTest, MusicThatCannotBeReadGivesAutumnAndItsName) {
  qt::WriteScrambled("Music\\Autumn.ogg", Bytes("OggS autumn"));
  qt::WriteScrambled("Music\\Rain.ogg", Bytes("OggS rain"));
  ::chmod("Music/Rain.ogg", 0);
  qt::TNoAccessOverride lowered;
  ASSERT_TRUE(qt::Unopenable("Music/Rain.ogg"));
  MusicName = "Rain";
  EXPECT_THROW(LoadMusic("Rain"), EFOpenError);
  EXPECT_EQ(MusicName, "Autumn") << "the settings name the music that plays";
  EXPECT_EQ(MusicData.Bytes, Bytes("OggS autumn"));
  ASSERT_NE(MusicStreamHandle, 0u);
  EXPECT_EQ(lib.Calls.back(), "StreamSetLoop " + std::to_string(MusicStreamHandle));
  // "Autumn" unreadable as well: no stream, and still its name.
  ::chmod("Music/Autumn.ogg", 0);
  MusicName = "Rain";
  EXPECT_THROW(LoadMusic("Rain"), EFOpenError);
  EXPECT_EQ(MusicName, "Autumn");
  EXPECT_EQ(MusicStreamHandle, 0u);
}

TEST_F(SoundSlotsTest, MissingAutumnRaisesAndKeepsNoClosedStream) {
  qt::WriteScrambled("Music\\Rain.ogg", Bytes("OggS rain"));
  LoadMusic("Rain");
  ASSERT_NE(MusicStreamHandle, 0u);
  EXPECT_THROW(LoadMusic("Snow"), EFOpenError);
  EXPECT_EQ(MusicStreamHandle, 0u);
  EXPECT_EQ(MusicData.Size(), 0u);
}

}  // namespace
