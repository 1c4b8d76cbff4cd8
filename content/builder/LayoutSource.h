// The readable source form of a layout (content/layouts/*.lay).
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "game/u_MahJonggFiles.h"

namespace qc {

struct TLayoutSource {
  std::string Name;
  std::uint8_t MinStartMoves = 0;
  std::vector<q::TLayoutPos> Positions;
};

// Raises std::runtime_error naming source and line.
TLayoutSource ParseLayoutSource(std::istream& in, const std::string& source);
// Tiles that the free-tile rule lets go on a full board.
int CountFreeWhenFull(const std::vector<q::TLayoutPos>& tiles);

}  // namespace qc
