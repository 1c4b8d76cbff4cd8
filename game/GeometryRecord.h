// Screen geometry in pixels, filled by the tile-set and board loaders and read
// by the hover test, the renderer, the status display, the input handlers and
// the menu previews. The tile set's fields come first, then the board's.
#pragma once

#include <cstdint>

#include "platform/Bounded.h"

namespace q {

template <class T>
struct TRectOf {
  T Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TRectOf&) const = default;
};
using TRect16 = TRectOf<std::int16_t>;
using TRectU16 = TRectOf<std::uint16_t>;
using TRectU8 = TRectOf<std::uint8_t>;

struct TPoint16 {
  std::int16_t X = 0, Y = 0;
  bool operator==(const TPoint16&) const = default;
};

// X, Y, Width, Height of a strip of equal cells.
struct TStrip16 {
  std::int16_t X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const TStrip16&) const = default;
};

struct TGeometry {
  // Tile set.
  std::int8_t TileSetLine1 = 0;
  std::int8_t TileSetLine2 = 0;
  std::int8_t HitWidth = 0;
  std::int8_t HitHeight = 0;
  std::int8_t FaceWidth = 0;
  std::int8_t FaceHeight = 0;
  std::int8_t MiniStepX = 0;
  std::int8_t MiniStepY = 0;
  std::int8_t StepX = 0;  // FaceWidth div 2
  std::int8_t StepY = 0;  // FaceHeight div 2
  std::int8_t LayerDX = 0;
  std::int8_t LayerDY = 0;
  std::int8_t BodyOffsetX = 0;
  std::int8_t BodyOffsetY = 0;
  std::int8_t HitOffsetX = 0;
  std::int8_t HitOffsetY = 0;
  std::int8_t MiniSpriteWidth = 0;
  std::int8_t MiniSpriteHeight = 0;
  std::int8_t TileSetLine30 = 0;
  std::int8_t MiniLayerShift = 0;
  std::int8_t MiniTopOffsetX = 0;
  std::int8_t MiniTopOffsetY = 0;
  std::int8_t MiniTopSrcLeft = 0;
  std::int8_t MiniTopSrcBottom = 0;
  std::int8_t MiniOriginX = 0;
  std::int8_t MiniOriginY = 0;
  // Board.
  TRect16 ClipRect{};
  // The part of BoardPicture that the transitions blend and snapshot. Read
  // two ways, both kept: the blended draws take it as a rectangle (Left, Top)
  // to (Right, Bottom); the snapshots are made Right x Bottom pixels large.
  // The two agree when Left and Top are 0, as on the shipped boards.
  TRect16 BoardArea{};
  std::uint8_t DimAlpha = 0;
  std::int16_t OriginX = 0;  // board value plus the tile set's line 42
  std::int16_t OriginY = 0;  // board value plus the tile set's line 43
  // Tile set, derived.
  std::int16_t UnavailableFacesY = 0;  // 5 * FaceHeight
  std::int16_t BodyFrameWidth = 0;     // TileBodySheet width div 5
  std::int16_t CornerPatchWidth = 0;   // CornerPatchSheet width div 4
  std::int16_t BodyFrameHeight = 0;
  std::int16_t CornerPatchHeight = 0;
  std::int16_t MiniSpriteX = 0;
  std::int16_t MiniSpriteY = 0;
  std::int16_t TileSetLine28 = 0;
  std::int16_t TileSetLine29 = 0;
  // Board.
  std::int16_t DigitSpacing = 0;
  std::int16_t SeparatorSpacing = 0;
  std::int16_t ColonSpacing = 0;
  std::uint16_t Panel1X = 0;  // board value plus the tile set's lines 45 .. 48
  std::uint16_t Panel2X = 0;
  std::uint16_t Panel1Y = 0;
  std::uint16_t Panel2Y = 0;
  bool TileSetLine22 = false;
  BoundedArray<TRectU16, 0, 11> GlyphRects{};  // digits 0..9, separator 10, colon 11
  TPoint16 ScorePos{}, MovesPos{}, TilesLeftPos{}, ClockPos{};
  BoundedArray<TRect16, 1, 5> ButtonRects{};  // reshuffle, hint, take back, pause, menu
  TRect16 ScoreBack{}, MovesBack{}, TilesLeftBack{}, ClockBack{};
  BoundedArray<TPoint16, 1, 3> ShuffleIconPos{};
  BoundedArray<TPoint16, 1, 3> HintIconPos{};
  TPoint16 TimeBarPos{};
  TPoint16 ModeIconPos{};
  TStrip16 ButtonStrip{};
  TRect16 IconStrip{};
  TStrip16 TimeBarStrip{};  // Width is the segment width
  TRectU8 PopupRect{};
  TRect16 TextRect1{}, TextRect2{};
  TRect16 PauseRect{};
  TRect16 GameOverBannerRect{};
  TRect16 WonRect{}, LostRect{}, NewHighRect{};
};

extern TGeometry Geometry;

inline void ResetGeometry() { Geometry = TGeometry{}; }

}  // namespace q
