#include "game/u_MahJongg.h"

#include <cstdlib>

namespace q {

TMahJonggState MahJongg;

std::string CutName(const std::string& s) { return s.size() > 255 ? s.substr(0, 255) : s; }

void ClearGrid() {
  for (int x = 1; x <= 32; ++x)
    for (int y = 1; y <= 18; ++y)
      for (int z = 0; z <= 9; ++z) Grid[x][y][z] = TGridCell{};
}

void RestoreAllTiles() {
  for (int i = 1; i <= TileCount; ++i) {
    TTile& t = Tiles[i];
    for (int dy = 0; dy <= 1; ++dy)
      for (int dx = 0; dx <= 1; ++dx) {
        TGridCell& c = GridCell(t.X + dx, t.Y + dy, t.Layer);
        c.Quarter = static_cast<std::int8_t>(std::abs(c.Quarter));
        c.TileRef = static_cast<std::int16_t>(std::abs(c.TileRef));
      }
    t.Face = static_cast<std::int8_t>(std::abs(t.Face));
  }
}

void CountTilesLeft() {
  std::uint16_t n = 0;
  for (int i = 1; i <= TileCount; ++i)
    if (Tiles[i].Face > 0) ++n;
  TilesLeft = n;
}

void ResetMahJonggState() { MahJongg = TMahJonggState{}; }

}  // namespace q
