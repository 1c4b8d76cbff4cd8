// The drawing steps of the default look, shared by Pictures.cpp.
#pragma once

#include <array>
#include <memory>

#include "content/builder/ArtGeometry.h"
#include "content/builder/ArtImage.h"
#include "content/builder/Builder.h"

namespace qc {

// Font families (Debian packages, see content/FONTS.md).
inline const char* const FontCjk = "AR PL UMing TW";
inline const char* const FontSans = "DejaVu Sans";
inline const char* const FontSerif = "DejaVu Serif";

// What the board's pictures reuse of the tile set: the face sheet as shipped
// (before JPEG) and the body frames of style 0 with their alpha.
struct TTileSetArt {
  std::unique_ptr<TArtImage> Faces;
  std::unique_ptr<TArtImage> Body;  // five frames, style 0, with alpha
};

// Draws and writes the tile set "MahJongg" and the shared "TileSets\Default"
// pictures; checks their sizes against the geometry.
TTileSetArt BuildTileSetArt(TBuildContext& ctx, const TTileArt& g);
// Draws and writes the board "Purple" in one language, its shared "Default"
// pictures, and (language 0) the previews.
void BuildBoardArt(TBuildContext& ctx, const TTileArt& t, TBoardArt& b, const TTileSetArt& tiles);
// Measures the banner texts of a language and lays the text sheet out.
void MeasureBanners(TBoardArt& b);

// The rules the game relies on, each broken one reported by ctx.Fail: every
// tile of every layout in content/layouts inside the clip rectangle and the
// board area, every miniature inside the preview; and the board's sheets,
// banners and status elements (CheckBoard).
void CheckLayouts(TBuildContext& ctx, const TTileArt& t, const TBoardArt& b);
void CheckBoard(TBuildContext& ctx, const TTileArt& t, const TBoardArt& b);

// Draws one tile's body (frames 0 and 4; Face < 0) or its face cell (Face 0
// the blank cell, else face 1..42) with its face point at (fx, fy).
void DrawTile(cairo_t* cr, const TTileArt& t, const TTileSetArt& tiles, int face, double fx, double fy);

// The debug views: set QUILLORY_ART_PNG to a folder to get PNG files of the
// drawing steps (with their alpha, and the paused and finished screens as the
// game lays them out) in it, beside the copies of the data folder's pictures
// that TBuildContext::WriteDataFile writes below it.
void DebugPng(const TArtImage& img, const std::string& name);

}  // namespace qc
