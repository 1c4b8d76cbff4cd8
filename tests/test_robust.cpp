// Inputs found by the fuzz targets (fuzz/) that broke a reader, each kept as
// a case here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/FileSys.h"
#include "platform/SoundMixer.h"
#include "services/u_Encrypt.h"
#include "services/u_KQSound.h"
#include "tests/TestSupport.h"
#include "tests/test_rules_support.h"

namespace {

using namespace q;

// A 16-bit mono WAV of n samples whose data chunk claims `claimed` bytes.
std::vector<std::uint8_t> Wav(std::uint32_t n, std::uint32_t claimed) {
  std::vector<std::uint8_t> b(44 + 2 * static_cast<std::size_t>(n), 0);
  auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  std::memcpy(b.data(), "RIFF", 4);
  put(4, 36 + 2 * n, 4);
  std::memcpy(b.data() + 8, "WAVEfmt ", 8);
  put(16, 16, 4);
  put(20, 1, 2);
  put(22, 1, 2);
  put(24, 22050, 4);
  put(28, 44100, 4);
  put(32, 2, 2);
  put(34, 16, 2);
  std::memcpy(b.data() + 36, "data", 4);
  put(40, claimed, 4);
  for (std::uint32_t i = 0; i < n; ++i) put(44 + 2 * i, (i * 37) & 0xFFF, 2);
  return b;
}

struct MixerRobust : ::testing::Test {
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    SetSoundLibrary(&lib);
    ASSERT_EQ(StartSoundLibrary(22050, 4, 0), 0);
  }
  void TearDown() override {
    lib.Close();
    SetSoundLibrary(nullptr);
  }
  TMixerSoundLibrary lib;
};

// Found by fuzz_sound: a sound file whose WAV data chunk claims 2.5 GB made
// SDL allocate that much before reading the 8 KB there were. Such a file is
// refused (the slot stays silent); an honest one still loads.
TEST_F(MixerRobust, WaveWhoseChunkClaimsMoreThanTheFileIsRefused) {
  const std::vector<std::uint8_t> honest = Wav(4000, 8000);
  const std::uint32_t h = lib.SampleLoad(honest.data(), honest.size());
  EXPECT_NE(h, 0u);
  lib.SampleFree(h);
  for (std::uint32_t claimed : {0x960014ACu, 0xFFFFFFFFu, 8001u}) {
    const std::vector<std::uint8_t> lying = Wav(4000, claimed);
    EXPECT_EQ(lib.SampleLoad(lying.data(), lying.size()), 0u) << claimed;
  }
  // An odd chunk with its pad byte missing at the very end is no overrun.
  std::vector<std::uint8_t> odd = Wav(4000, 7999);
  odd.pop_back();
  const std::uint32_t o = lib.SampleLoad(odd.data(), odd.size());
  EXPECT_NE(o, 0u);
  lib.SampleFree(o);
}

}  // namespace

// ---- Found by the long play: a hinted pair taken leaves the hint on the
// removed tiles (the click on a hinted tile matches the pair without clearing
// the hint); the game saved then was refused as damaged when read back, so
// the player's game was lost. Every saved game reads back.
namespace {

class SavedHint : public qt::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    q::ScrambleKey = q::BuildScrambleKey;
    q::UserFolder = "user/";
    q::ForceDirectories("user/SAVED");
    qt::WriteScrambled("LAYOUTS\\Lay.lyb", q::EncodeLayout(q::TLayoutData{qt::SeparateTiles(8), 1}));
    q::InitGameDefaults();
    qt::SetLayout(qt::SeparateTiles(8), 1);
    q::LayoutName = "Lay";
    q::RandSeed = 7;
    q::GameClock = 1000;
    q::NewGame();
    q::GameState = q::gsPlaying;
  }
};

TEST_F(SavedHint, AGameWhoseHintNamesRemovedTilesReadsBack) {
  using namespace q;
  // The hinted pair: two free tiles that match.
  std::uint16_t a = 0, b = 0;
  for (int i = 1; i <= TileCount && !b; ++i)
    for (int j = i + 1; j <= TileCount && !b; ++j)
      if (Tiles[i].Free && Tiles[j].Free && Tiles[i].MatchGroup == Tiles[j].MatchGroup)
        a = static_cast<std::uint16_t>(i), b = static_cast<std::uint16_t>(j);
  ASSERT_NE(b, 0);
  SelectionState.HintTile = a;
  SelectionState.HintPartner = b;
  // The window's click on a hinted tile: the pair is matched, the hint stays.
  SelectionState.SelectedTile = a;
  SelectionState.SecondTile = b;
  TrySelectionMatch();
  ASSERT_LT(Tiles[a].Face, 0);
  SelectionState.HintTile = a;
  SelectionState.HintPartner = b;
  SelectionState.SelectedTile = b;
  const int left = TilesLeft;
  SaveGame();
  InitGameDefaults();
  qt::SetLayout(qt::SeparateTiles(8), 1);
  NewGame();
  ClearReportedProblems();
  EXPECT_TRUE(LoadGame()) << (ReportedProblems().empty() ? "" : ReportedProblems().back());
  EXPECT_EQ(TilesLeft, left);
  EXPECT_EQ(SelectionState.HintTile, 0);
  EXPECT_EQ(SelectionState.HintPartner, 0);
  EXPECT_EQ(SelectionState.SelectedTile, 0);
}

}  // namespace
