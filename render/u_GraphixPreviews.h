// The menus' preview picture (Graphix.Image1): a miniature of a layout on the
// game-selection and main screens, and a board with a tile set on it on the
// settings screen. Each routine composes its picture in WorkBitmap and copies
// it into Image1 at (0, 0), the source's full size (clipped to Image1).
//
// What never stops a menu screen: a missing or damaged layout file shows the
// bare preview background (PreviewTileCount 0 when not even the count could
// be read); a missing board preview picture shows the preview background in
// its place; a missing tile-set preview or hover picture is left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace q {

// The bare PreviewBackground.
void ShowPreviewBackground();
// "Boards\" + Board + "Pr.KQB", with "TileSets\" + Set + "Pr.KQB" centred on
// it, blended by the mask "TileSets\" + Set + TileStyle + "PrA.KQB" when that
// exists, else "TileSets\Default" + TileStyle + "PrA.KQB". With HoverOption
// (the settings screen's hover-highlight box) the left half of
// "TileSets\" + Set + "C.KQB" (or "TileSets\DefaultC.KQB"), blended by its
// own mask, at (110, 71).
void ShowBoardPreview(const std::string& Board, const std::string& Set, bool HoverOption);
// The miniature of "LAYOUTS\" + Name + ".lyb" on the preview background, from
// the FaceSheet's miniature sprites; sets PreviewTileCount. Tiles are drawn
// layer by layer, each layer in two passes, rows top to bottom, each row right
// to left, from a table of occupied positions, so the order of the tiles in
// the file does not matter. Positions outside columns 0..32, rows 0..18 and
// layers 0..9 are left out.
void ShowLayoutPreview(const std::string& Name);

// The mask file ShowBoardPreview blends the tile-set preview with.
std::string TileSetPreviewMask(const std::string& Set, std::uint8_t Style);

}  // namespace q
