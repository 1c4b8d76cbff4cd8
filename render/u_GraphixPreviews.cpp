#include "render/u_GraphixPreviews.h"

#include <array>
#include <string>
#include <vector>

#include "game/GeometryRecord.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "game/u_MahJonggOptions.h"
#include "platform/Errors.h"
#include "platform/FileSys.h"
#include "render/u_Graphix.h"

namespace q {

namespace {

TBitmap32& Background() {
  if (!PreviewBackground) PreviewBackground = std::make_unique<TBitmap32>();
  return *PreviewBackground;
}

TBitmap32& Work() {
  if (!WorkBitmap) WorkBitmap = std::make_unique<TBitmap32>();
  return *WorkBitmap;
}

// WorkBitmap sized like the preview background and holding it.
void WorkFromBackground() {
  TBitmap32& w = Work();
  const TBitmap32& b = Background();
  w.SetSize(b.Width(), b.Height());
  // The draw mode is changed on a copy, so the shared background keeps its own.
  TBitmap32 copy = b;
  copy.DrawMode = dmOpaque;
  copy.DrawTo(w, 0, 0);
}

// The block copy into the menu's picture: the source's full size at (0, 0),
// clipped to Image1.
void CopyToImage1(const TBitmap32& Source) {
  // Image1 takes its size from the first source only while it is empty; later pictures never
  // resize it.
  if (Image1.Empty()) Image1.SetSize(Source.Width(), Source.Height());
  TBitmap32 copy = Source;
  copy.DrawMode = dmOpaque;
  copy.DrawTo(Image1, 0, 0);
}

constexpr int OccCols = 33, OccRows = 19, OccLayers = 10;

}  // namespace

std::string TileSetPreviewMask(const std::string& Set, std::uint8_t Style) {
  // The byte is converted as a number, not a character: style 2 of set Oak gives
  // TileSets\Oak2PrA.KQB.
  const std::string n = std::to_string(Style);
  const std::string own = "TileSets\\" + Set + n + "PrA.KQB";
  return FileExists(own) ? own : "TileSets\\Default" + n + "PrA.KQB";
}

void ShowPreviewBackground() { CopyToImage1(Background()); }

void ShowBoardPreview(const std::string& Board, const std::string& Set, bool HoverOption) {
  TBitmap32& w = Work();
  // Sized like the background before loading, so every preview has the same extent whatever size
  // the board picture is.
  w.SetSize(Background().Width(), Background().Height());
  TBitmapRef temp = std::make_unique<TBitmap32>();
  try {
    LoadImage("Boards\\" + Board + "Pr.KQB", temp, false, false);
    temp->DrawMode = dmOpaque;
    temp->DrawTo(w, 0, 0);
  } catch (const EGameError&) {
    // No board preview: the preview background in its place.
    WorkFromBackground();
  }
  try {
    temp->Delete();
    LoadImage("TileSets\\" + Set + "Pr.KQB", temp, true, false, TileSetPreviewMask(Set, TileStyle));
    // Centred on the background: a set 300 wide on a background of 400 starts at 50.
    temp->DrawTo(w, (Background().Width() - temp->Width()) / 2, (Background().Height() - temp->Height()) / 2);
  } catch (const EGameError&) {
    // No tile-set preview: the board alone.
  }
  if (HoverOption) {
    try {
      temp->Delete();
      const std::string own = "TileSets\\" + Set + "C.KQB";
      LoadImage(FileExists(own) ? own : "TileSets\\DefaultC.KQB", temp, true, false);
      temp->DrawTo(w, 110, 71, TRectI{0, 0, temp->Width() / 2, temp->Height()});
    } catch (const EGameError&) {
      // No hover picture: left out.
    }
  }
  temp.reset();
  CopyToImage1(w);
}

namespace {

// The miniature of a layout that does not load: its text, word-wrapped and
// centred on the background.
void DrawLayoutNotLoaded(TBitmap32& W) {
  W.Font = TFont32{"Liberation Sans", 14, true, clWhite32};
  const int room = W.Width() - 24;
  std::vector<std::string> lines{""};
  std::string word;
  const std::string text = GameText(29) + " ";
  for (const char c : text) {
    if (c != ' ') {
      word += c;
      continue;
    }
    const std::string joined = lines.back().empty() ? word : lines.back() + " " + word;
    if (!lines.back().empty() && W.TextWidth(joined) > room)
      lines.push_back(word);
    else
      lines.back() = joined;
    word.clear();
  }
  const int step = W.TextHeight("Ag") + 4;
  int y = (W.Height() - step * static_cast<int>(lines.size())) / 2;
  for (const std::string& l : lines) {
    W.TextOut((W.Width() - W.TextWidth(l)) / 2, y, l);
    y += step;
  }
}

}  // namespace

void ShowLayoutPreview(const std::string& Name) {
  WorkFromBackground();
  TBitmap32& w = Work();
  // A layout that cannot be dealt (missing, unreadable, damaged) is not
  // drawn: the miniature says that it cannot be loaded.
  PreviewLayoutLoads = true;
  TLayoutData layout;
  try {
    layout = ReadLayoutFile(Name);
  } catch (const EGameError&) {
    PreviewLayoutLoads = false;
    PreviewTileCount = 0;
    DrawLayoutNotLoaded(w);
    CopyToImage1(w);
    return;
  }
  // The occupancy table: column, row, layer.
  std::array<std::array<std::array<bool, OccLayers>, OccRows>, OccCols> occ{};
  int minX = OccCols, maxX = -1, minY = OccRows, maxY = -1, maxZ = -1;
  PreviewTileCount = static_cast<std::uint16_t>(layout.Positions.size());
  for (const TLayoutPos& p : layout.Positions) {
    const int x = p.X, y = p.Y, z = p.Layer;
    if (x >= OccCols || y >= OccRows || z >= OccLayers) continue;
    occ[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)][static_cast<std::size_t>(z)] = true;
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (y < minY) minY = y;
    if (y > maxY) maxY = y;
    if (z > maxZ) maxZ = z;
  }
  if (FaceSheet && maxZ >= 0) {
    const TGeometry& g = Geometry;
    const int hx = g.MiniStepX / 2, hy = g.MiniStepY / 2;
    TScopedDrawMode blend(*FaceSheet, dmBlend, 255, dmOpaque, 255);
    const TRectI first{g.MiniSpriteX, g.MiniSpriteY, g.MiniSpriteX + g.MiniSpriteWidth, g.MiniSpriteY + g.MiniSpriteHeight};
    const TRectI top{g.MiniSpriteX + g.MiniTopSrcLeft, g.MiniSpriteY, g.MiniSpriteX + g.MiniSpriteWidth,
                     g.MiniSpriteY + g.MiniSpriteHeight + g.MiniTopSrcBottom};
    for (int z = 0; z <= maxZ; ++z)
      for (int pass = 0; pass < 2; ++pass)
        for (int y = minY; y <= maxY; ++y)
          for (int x = maxX; x >= minX; --x) {
            if (!occ[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)][static_cast<std::size_t>(z)]) continue;
            const int px = g.MiniOriginX + x * hx + z * g.MiniLayerShift;
            const int py = g.MiniOriginY + y * hy - z * g.MiniLayerShift;
            if (pass == 0)
              FaceSheet->DrawTo(w, px, py, first);
            else
              FaceSheet->DrawTo(w, px + g.MiniTopOffsetX, py + g.MiniTopOffsetY, top);
          }
  }
  CopyToImage1(w);
}

}  // namespace q
