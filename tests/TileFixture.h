// Tiles placed and removed in memory the way the layout loader and matching
// do it, for tests that build small boards by hand.
#pragma once

#include <algorithm>

#include "game/u_MahJongg.h"

namespace qt {

// Tile n at (x, y) on layer z: its position, its four cells with quarters
// 1..4, the layout bounds and the tile count widened to hold it.
inline void PlaceTile(int n, int x, int y, int z) {
  using namespace q;
  TTile& t = Tiles[n];
  t.X = static_cast<std::int8_t>(x);
  t.Y = static_cast<std::int8_t>(y);
  t.Layer = static_cast<std::int8_t>(z);
  std::int8_t quarter = 1;
  for (int dy = 0; dy <= 1; ++dy)
    for (int dx = 0; dx <= 1; ++dx) {
      GridCell(x + dx, y + dy, z).TileRef = static_cast<std::int16_t>(n);
      GridCell(x + dx, y + dy, z).Quarter = quarter++;
    }
  if (n > TileCount) TileCount = static_cast<std::uint16_t>(n);
  TLayoutBounds& b = LayoutBounds;
  b.MaxLayer = std::max(b.MaxLayer, t.Layer);
  b.MinX = std::min(b.MinX, t.X);
  b.MaxX = std::max(b.MaxX, t.X);
  b.MinY = std::min(b.MinY, t.Y);
  b.MaxY = std::max(b.MaxY, t.Y);
}

// Removal as matching does it: the face and the four cells negated.
inline void NegateTile(int n) {
  using namespace q;
  TTile& t = Tiles[n];
  t.Face = static_cast<std::int8_t>(-t.Face);
  for (int dy = 0; dy <= 1; ++dy)
    for (int dx = 0; dx <= 1; ++dx) {
      TGridCell& c = GridCell(t.X + dx, t.Y + dy, t.Layer);
      c.TileRef = static_cast<std::int16_t>(-c.TileRef);
      c.Quarter = static_cast<std::int8_t>(-c.Quarter);
    }
}

}  // namespace qt
