// Shared fixture of the rules tests: a clean model, a recording sound library
// with every slot loaded, and small layouts built in memory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/GeometryRecord.h"
#include "game/RenderStateRecord.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "game/u_MahJonggSounds.h"
#include "game/u_MahJonggView.h"
#include "menus/u_GlobalState.h"
#include "platform/Random.h"
#include "platform/Report.h"
#include "tests/FakeSoundLibrary.h"
#include "tests/TestSupport.h"
#include "tests/TileFixture.h"

namespace qt {

// Sample handle of a slot in the fixture: 100 + slot.
constexpr std::uint32_t SampleOf(int slot) { return 100u + static_cast<std::uint32_t>(slot); }

// How many tiles of each face the layout holds, removed ones included.
inline std::array<int, 43> FaceMultiset() {
  using namespace q;
  std::array<int, 43> m{};
  for (int i = 1; i <= TileCount; ++i) ++m[static_cast<std::size_t>(std::abs(Tiles[i].Face))];
  return m;
}

// Open moves recounted from the tiles' own flags.
inline int RecountMoves() {
  using namespace q;
  std::array<int, 35> c{};
  for (int i = 1; i <= TileCount; ++i)
    if (Tiles[i].Face > 0 && Tiles[i].Free) ++c[static_cast<std::size_t>(Tiles[i].MatchGroup)];
  int moves = 0;
  if (SumOfTen) {
    for (int r = 1; r <= 4; ++r) moves += std::min(c[static_cast<std::size_t>(r)], c[static_cast<std::size_t>(10 - r)]);
    moves += c[5] / 2;
  } else {
    for (int g = 1; g <= 34; ++g) moves += std::max(0, c[static_cast<std::size_t>(g)] - 1);
  }
  return moves;
}

inline void ResetAll() {
  q::ResetMahJonggState();
  q::ResetGlobalState();
  q::ResetRenderState();
  q::ResetSoundState();
  q::ResetMahJonggView();
  q::ResetGeometry();
  q::ClearReportedProblems();
  for (int s = 1; s <= q::SoundSlotCount; ++s) q::SampleHandles[s] = SampleOf(s);
  q::SoundOn = true;
}

// Places the tiles as the layout loader does (positions, cells, bounds, count).
inline void SetLayout(const std::vector<q::TLayoutPos>& tiles, std::uint8_t minMoves = 0) {
  using namespace q;
  ClearGrid();
  LayoutBounds = TLayoutBounds{};
  TileCount = 0;
  int n = 0;
  for (const auto& p : tiles) {
    ++n;
    Tiles[n] = TTile{};
    qt::PlaceTile(n, p.X, p.Y, p.Layer);
  }
  MinStartMoves = minMoves;
}

// Gives the tiles these faces (groups by the current rule), all present.
inline void SetFaces(const std::vector<int>& faces) {
  for (std::size_t i = 0; i < faces.size(); ++i) {
    q::Tiles[static_cast<long>(i + 1)].Face = static_cast<std::int8_t>(faces[i]);
    q::Tiles[static_cast<long>(i + 1)].MatchGroup = q::GroupOfFace(faces[i], q::SumOfTen);
  }
}

// n separate tiles, every one free: two columns apart, two rows apart.
inline std::vector<q::TLayoutPos> SeparateTiles(int n) {
  std::vector<q::TLayoutPos> v;
  for (int i = 0; i < n; ++i)
    v.push_back({static_cast<std::uint8_t>((i % 8) * 4), static_cast<std::uint8_t>((i / 8) * 2), 0});
  return v;
}

// The slots played since the last call, in order.
class TSoundLog {
 public:
  explicit TSoundLog(TFakeSoundLibrary& lib) : lib_(lib) {}
  std::vector<int> Played() {
    std::vector<int> out;
    for (; seen_ < lib_.Calls.size(); ++seen_) {
      const std::string& c = lib_.Calls[seen_];
      if (c.rfind("PlaySound ", 0) == 0) out.push_back(std::stoi(c.substr(10)) - 100);
    }
    return out;
  }

 private:
  TFakeSoundLibrary& lib_;
  std::size_t seen_ = 0;
};

class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAll(); }
  void TearDown() override { q::ResetMahJonggView(); }
  TScratchDir dir;
  TFakeSoundLibrary lib;
  TSoundLog sounds{lib};
};

}  // namespace qt
