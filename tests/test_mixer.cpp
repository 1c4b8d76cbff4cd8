// The sound library over the real SDL2_mixer (dummy audio driver): the rules
// the game relies on where SDL_mixer alone behaves otherwise, and the shipped
// sounds and music decoding through it.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/u_MahJongg.h"
#include "game/u_MahJonggSounds.h"
#include "menus/u_GlobalState.h"
#include "platform/FileSys.h"
#include "platform/SoundMixer.h"
#include "services/u_KQSound.h"
#include "tests/TestSupport.h"

namespace {

using namespace q;

// A 16-bit mono WAV of a quiet 440 Hz sine: the canonical 44-byte header, then the samples.
std::vector<std::uint8_t> Wav(double seconds) {
  const std::uint32_t n = static_cast<std::uint32_t>(seconds * 22050);
  std::vector<std::uint8_t> b(44 + 2 * static_cast<std::size_t>(n));
  auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto tag = [&](std::size_t at, const char* t) { std::memcpy(b.data() + at, t, 4); };
  tag(0, "RIFF");
  put(4, 36 + 2 * n, 4);
  tag(8, "WAVE");
  tag(12, "fmt ");
  put(16, 16, 4);
  put(20, 1, 2);  // PCM
  put(22, 1, 2);  // mono
  put(24, 22050, 4);
  put(28, 44100, 4);
  put(32, 2, 2);
  put(34, 16, 2);
  tag(36, "data");
  put(40, 2 * n, 4);
  for (std::uint32_t i = 0; i < n; ++i)
    put(44 + 2 * i, static_cast<std::uint16_t>(static_cast<std::int16_t>(3000 * std::sin(i * 2 * 3.14159265 * 440 / 22050))), 2);
  return b;
}

// Waits (in short steps, at most two seconds) until the condition holds.
bool WaitFor(const std::function<bool()>& cond) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No sound card here: the dummy driver, unless the caller chose a driver.
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    SetSoundLibrary(&lib);
    shortWav = Wav(0.02);
    longWav = Wav(3.0);
  }
  void TearDown() override {
    lib.Close();
    SetSoundLibrary(nullptr);
  }
  void Start(std::uint8_t channels) { ASSERT_EQ(StartSoundLibrary(22050, channels, 0), 0); }
  TSampleHandle Sample(const std::vector<std::uint8_t>& wav) { return lib.SampleLoad(wav.data(), wav.size()); }

  TMixerSoundLibrary lib;
  std::vector<std::uint8_t> shortWav, longWav;
};

TEST_F(MixerTest, LinkingTheLayerMakesItTheDefault) {
  SetSoundLibrary(nullptr);
  EXPECT_EQ(&SoundLibrary(), &MixerSoundLibrary());
  EXPECT_GE(SoundLibrary().GetVersion(), MinSoundLibraryVersion);
}

// Before the start and after the shut-down every call does nothing.
TEST_F(MixerTest, NothingBeforeStartOrAfterShutDown) {
  EXPECT_EQ(Sample(shortWav), 0u);
  EXPECT_EQ(lib.PlaySound(1), -1);
  EXPECT_FALSE(lib.IsPlaying(1));
  lib.StopSound(1);
  lib.Close();  // a shut-down without a start does no harm

  Start(4);
  TSampleHandle s = Sample(longWav);
  ASSERT_NE(s, 0u);
  TChannel c = lib.PlaySound(s);
  ASSERT_TRUE(lib.IsPlaying(c));
  StopSoundLibrary();
  EXPECT_FALSE(lib.Started());
  EXPECT_FALSE(lib.IsPlaying(c));
  EXPECT_EQ(lib.PlaySound(s), -1);
  lib.SampleFree(s);
  lib.SetVolume(c, 0);
  EXPECT_EQ(Sample(shortWav), 0u);

  // Started again, an old handle names nothing.
  Start(4);
  EXPECT_EQ(lib.PlaySound(s), -1);
}

// -1 and 0 mean none: in SDL_mixer -1 would be every channel.
TEST_F(MixerTest, NoneTouchesNothing) {
  Start(4);
  TSampleHandle s = Sample(longWav);
  lib.SampleSetLoop(s);
  TChannel c = lib.PlaySound(s);
  ASSERT_GT(c, 0);
  TChannel none = -1, zero = 0;
  TSampleHandle noSample = 0;
  TStreamHandle noStream = 0;
  StopChannel(none);
  StopChannel(zero);
  SetChannelVolume(none, 0);
  SetChannelVolume(zero, 0);
  FreeSample(noSample);
  SetSampleLoop(noSample);
  StopStream(noStream);
  CloseStream(noStream);
  SetStreamLoop(noStream);
  EXPECT_FALSE(ChannelPlaying(none));
  EXPECT_FALSE(ChannelPlaying(zero));
  PlaySample(none, noSample);
  EXPECT_EQ(none, -1);
  PlayStream(zero, noStream);
  EXPECT_EQ(zero, -1);
  EXPECT_TRUE(lib.IsPlaying(c));
  EXPECT_EQ(lib.MixerVolumeOf(c), 128);
}

// With one mixer channel every new sound reuses it: the old numbers must not
// report the new sound, nor stop it, nor set its volume.
TEST_F(MixerTest, StoppedClockNumberNeverReachesTheNextSound) {
  Start(1);
  TSampleHandle clock = Sample(shortWav), clack = Sample(longWav);
  SetSampleLoop(clock);
  TChannel clockCh = -1, clackCh = -1;
  PlaySample(clockCh, clock);
  ASSERT_TRUE(ChannelPlaying(clockCh));
  StopChannel(clockCh);
  EXPECT_FALSE(ChannelPlaying(clockCh));

  PlaySample(clackCh, clack);
  ASSERT_NE(clackCh, clockCh);
  ASSERT_TRUE(ChannelPlaying(clackCh));
  EXPECT_FALSE(ChannelPlaying(clockCh));
  StopChannel(clockCh);
  SetChannelVolume(clockCh, 0);
  EXPECT_TRUE(ChannelPlaying(clackCh));
  EXPECT_EQ(lib.MixerVolumeOf(clackCh), 128);
}

TEST_F(MixerTest, FinishedNumberNeverReachesTheNextSound) {
  Start(1);
  TSampleHandle blip = Sample(shortWav), tone = Sample(longWav);
  TChannel first = -1, second = -1;
  PlaySample(first, blip);
  ASSERT_TRUE(WaitFor([&] { return !ChannelPlaying(first); }));  // 20 ms of sound ends by itself
  PlaySample(second, tone);
  ASSERT_TRUE(ChannelPlaying(second));
  EXPECT_FALSE(ChannelPlaying(first));
  StopChannel(first);
  EXPECT_TRUE(ChannelPlaying(second));
}

// Looping belongs to the sample: a looping 20 ms sound still plays long after
// 20 ms, a plain one has ended.
TEST_F(MixerTest, LoopIsThePropertyOfTheSample) {
  Start(4);
  TSampleHandle looped = Sample(shortWav), plain = Sample(shortWav);
  SetSampleLoop(looped);
  TChannel a = -1, b = -1;
  PlaySample(a, looped);
  PlaySample(b, plain);
  ASSERT_TRUE(WaitFor([&] { return !ChannelPlaying(b); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_TRUE(ChannelPlaying(a));
}

// A second playback of one sample gets its own number; the first goes on.
// Volume 0..255 reaches the mixer's 0..128; a new playback starts at full volume.
TEST_F(MixerTest, PlaybacksHaveOwnNumbersAndVolumes) {
  Start(4);
  TSampleHandle s = Sample(longWav);
  TChannel a = -1, b = -1;
  PlaySample(a, s);
  PlaySample(b, s);
  ASSERT_NE(a, b);
  EXPECT_TRUE(ChannelPlaying(a));
  EXPECT_TRUE(ChannelPlaying(b));
  SetChannelVolume(a, 128);  // 128 * 128 / 255 = 64.25
  EXPECT_EQ(lib.MixerVolumeOf(a), 64);
  EXPECT_EQ(lib.MixerVolumeOf(b), 128);
  SetChannelVolume(b, 0);
  EXPECT_EQ(lib.MixerVolumeOf(b), 0);
  StopChannel(b);
  TChannel c = -1;
  PlaySample(c, s);  // takes the channel b had
  EXPECT_EQ(lib.MixerVolumeOf(c), 128);
  // Freeing the sample ends its playbacks.
  FreeSample(s);
  EXPECT_FALSE(ChannelPlaying(a));
  EXPECT_FALSE(ChannelPlaying(c));
}

// ---- The shipped data ---------------------------------------------------------------

class ShippedSoundsTest : public MixerTest {
 protected:
  void SetUp() override {
    MixerTest::SetUp();
    previous = std::filesystem::current_path();
    std::filesystem::current_path(QUILLORY_DATA_DIR);
    ResetSoundState();
    ResetGlobalState();
    ResetMahJonggState();
    SoundAvailable = true;
  }
  void TearDown() override {
    for (std::uint8_t slot = 1; slot <= SoundSlotCount; ++slot) FreeSample(SampleHandles[slot]);
    CloseStream(MusicStreamHandle);
    ResetSoundState();
    MixerTest::TearDown();
    std::filesystem::current_path(previous);
  }
  std::filesystem::path previous;
};

TEST_F(ShippedSoundsTest, EveryEffectAndPieceDecodes) {
  Start(16);
  BoardName = "NoSuchBoard";
  TileSetName = "NoSuchTileSet";
  LoadSounds();
  for (std::uint8_t slot = 1; slot <= SoundSlotCount; ++slot) {
    EXPECT_NE(SampleHandles[slot], 0u) << DefaultSoundFile(slot);
    EXPECT_TRUE(SampleIsDefault[slot]);
  }
  SoundOn = true;
  PlayGameSound(ssClock);
  EXPECT_TRUE(ChannelPlaying(ChannelHandles[ssClock]));

  const auto pieces = FindFiles("Music\\*.ogg");
  EXPECT_GE(pieces.size(), 3u);
  EXPECT_TRUE(FileExists("Music\\Autumn.ogg"));
  for (const std::string& file : pieces) {
    const std::string name = file.substr(0, file.size() - 4);
    MusicName = name;
    LoadMusic(name);
    EXPECT_EQ(MusicName, name);
    ASSERT_NE(MusicStreamHandle, 0u) << file;
    PlayStream(MusicChannel, MusicStreamHandle);
    SetChannelVolume(MusicChannel, MusicVolume);
    EXPECT_TRUE(ChannelPlaying(MusicChannel)) << file;
    EXPECT_EQ(lib.MixerVolumeOf(MusicChannel), 77);  // 153 of 255 -> 76.8 of 128
  }
  // Closing the stream ends its playback; the number then names nothing playing.
  CloseStream(MusicStreamHandle);
  EXPECT_FALSE(ChannelPlaying(MusicChannel));
  MusicStreamHandle = 0;
}

// A file that does not decode, and a default that is missing, leave their
// slots silent; the other slots load.
TEST_F(MixerTest, DamagedSoundFileLeavesTheSlotSilent) {
  qt::TScratchDir dir;
  ResetSoundState();
  ResetMahJonggState();
  ResetGlobalState();
  SoundAvailable = true;
  Start(4);
  for (std::uint8_t slot = 1; slot <= SoundSlotCount; ++slot) {
    if (slot == ssHint) continue;  // missing
    std::vector<std::uint8_t> bytes = Wav(0.05);
    if (slot == ssMove) bytes.resize(30);  // cut inside its header
    if (slot == ssError) bytes.assign(200, 0x5A);
    qt::WriteScrambled(DefaultSoundFile(slot), bytes);
  }
  EXPECT_NO_THROW(LoadSounds());
  for (std::uint8_t slot = 1; slot <= SoundSlotCount; ++slot) {
    const bool silent = slot == ssHint || slot == ssMove || slot == ssError;
    EXPECT_EQ(SampleHandles[slot] == 0, silent) << int(slot);
  }
  for (std::uint8_t slot = 1; slot <= SoundSlotCount; ++slot) FreeSample(SampleHandles[slot]);
  ResetSoundState();
}

}  // namespace
