// The record in which the game model and the input handlers leave redraw
// requests for the renderer, and in which the renderer remembers what it last
// showed. The renderer owns its meaning; it lives here because the model
// writes into it without needing any drawing code.
#pragma once

#include <cstdint>

#include "platform/Bounded.h"

namespace q {

struct TRenderState {
  BoundedArray<bool, 1, 5> ButtonRedraw{};
  std::uint16_t RedrawSelected = 0;
  std::uint16_t RedrawHover = 0;
  std::uint16_t RedrawPrevHover = 0;
  std::uint16_t RedrawOldHover = 0;
  std::uint16_t CachedTilesLeft = 0;
  std::uint16_t CachedMoves = 0;
  std::uint16_t CachedClock = 0;
  std::int32_t CachedScore = 0;
  std::uint8_t CachedTimeBar = 0;
  BoundedArray<std::uint16_t, 1, 2> RedrawHintPair{};
  BoundedArray<std::uint16_t, 1, 2> RedrawTakeBackPair{};
  BoundedArray<std::uint16_t, 1, 2> RemovedPair{};
  BoundedArray<std::uint16_t, 1, 2> CachedPanelFaces{};
  BoundedArray<std::int16_t, 0, 1> SlideOffset{};  // [0] first tile of the removed pair, [1] second
  BoundedArray<std::int16_t, 1, 2> PopupPos{};  // [1] X, [2] Y
  std::uint16_t CachedShuffles = 0;
  std::uint16_t CachedHints = 0;
  bool BoardDrawn = false;
  bool RemoveAnimRunning = false;
  BoundedArray<bool, 1, 452> ShownAidFlags{};
  // [0] is the count, [1..count] the tiles whose aid mark changed.
  BoundedArray<std::uint16_t, 0, 452> ChangedTiles{};
};

extern TRenderState RenderState;

inline void ResetRenderState() { RenderState = TRenderState{}; }

}  // namespace q
