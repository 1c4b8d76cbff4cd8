// The game's content files: layouts (and, beside them, the loaders of the
// other game files).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/u_MahJongg.h"
#include "platform/Stream.h"

namespace q {

// One layout file after unscrambling: a 16-bit tile count N, one (X, Y, Layer)
// byte triple per tile, and the least number of open moves a deal must leave.
struct TLayoutPos {
  std::uint8_t X = 0, Y = 0, Layer = 0;
  bool operator==(const TLayoutPos&) const = default;
};
struct TLayoutData {
  std::vector<TLayoutPos> Positions;
  std::uint8_t MinStartMoves = 0;
};

// The logical name of a layout's file: "LAYOUTS\" + Name + ".lyb".
std::string LayoutFileName(const std::string& Name);

// Reads and checks a whole layout: at least 3N + 3 bytes, N at most 452, every
// tile within X 0..30, Y 0..16, Layer 0..8, and no two tiles sharing a cell of
// a layer. A file that breaks a rule raises EDataError naming Source.
TLayoutData ParseLayout(const TMemoryStream& Plain, const std::string& Source);
// The file image of a layout (before scrambling).
std::vector<std::uint8_t> EncodeLayout(const TLayoutData& Layout);
// Loads and unscrambles the layout's file and checks it (EFOpenError, EDataError).
TLayoutData ReadLayoutFile(const std::string& Name);

// Makes the layout Name current: positions of Tiles, the four cells of every
// tile in Grid, LayoutBounds, TileCount, MinStartMoves and LayoutName. A
// missing file is replaced by "Traditional"; so is a damaged one, which is
// reported. The whole file is checked before anything changes, so a load that
// fails leaves the previous layout whole: when "Traditional" too is missing or
// damaged the error is raised with the model untouched.
void LoadLayout(const std::string& Name);

}  // namespace q
