// The face panels, the five game buttons, the hint, shuffle and mode icons and
// the frame-rate text.
#include <cmath>

#include "game/GeometryRecord.h"
#include "game/RenderStateRecord.h"
#include "game/u_MahJongg.h"
#include "menus/u_GlobalState.h"
#include "render/u_Graphix.h"
#include "render/u_GraphixPlay.h"
#include "services/u_HiTimer.h"

namespace q {

namespace {

// Cells lie edge to edge, with row and column counted from 0.
TRectI FaceCellRect(int row, int col) {
  const TGeometry& g = Geometry;
  return {col * g.FaceWidth, row * g.FaceHeight, (col + 1) * g.FaceWidth, (row + 1) * g.FaceHeight};
}

// Face f (1..42) of FaceSheet at (x, y); anything else shows the blank cell.
void PanelFace(int f, int x, int y) {
  // The sign of a face number is ignored. Rows hold nine faces: face 10 is row 1, column 0, and
  // face 42 is row 4, column 5, directly before the blank cell.
  if (f < 0) f = -f;
  DrawSheetRect(FaceSheet.get(), f >= 1 && f <= 42 ? FaceCellRect((f - 1) / 9, (f - 1) % 9) : FaceCellRect(4, 6), x,
                y);
}
void PanelBlank(int x, int y) { PanelFace(0, x, y); }
void PanelTile(std::uint32_t tile, int x, int y) { PanelFace(Tiles[static_cast<long>(tile)].Face, x, y); }

void Panel1Blank() { PanelBlank(Geometry.Panel1X, Geometry.Panel1Y); }
void Panel2Blank() { PanelBlank(Geometry.Panel2X, Geometry.Panel2Y); }

void Button(int i, int look) {
  // Looks run across the strip (0 normal, 1 hovered, 2 pressed) and buttons run down it from 1, so
  // button 3 pressed starts at X + 2 * Width, Y + 2 * Height.
  const TStrip16& s = Geometry.ButtonStrip;
  const TRect16& at = Geometry.ButtonRects[i];
  DrawSheetRect(ButtonSheet.get(),
                TRectI{s.X + look * s.Width, s.Y + (i - 1) * s.Height, s.X + (look + 1) * s.Width, s.Y + i * s.Height},
                at.Left, at.Top);
}

void Icon(int row, const TPoint16& at) {
  const TRect16& s = Geometry.IconStrip;
  const int h = s.Bottom - s.Top;
  DrawSheetRect(ButtonSheet.get(), TRectI{s.Left, s.Top + row * h, s.Right, s.Bottom + row * h}, at.X, at.Y);
}

}  // namespace

void UpdateFacePanels() {
  const TGeometry& g = Geometry;
  const TSelectionState& s = SelectionState;
  // The entries hold tile numbers, not faces, with 0 for no tile.
  auto& cache = RenderState.CachedPanelFaces;
  const std::uint32_t hover = s.HoverTile;
  const std::uint16_t selected = s.SelectedTile;
  // With hidden faces only the selected tile is shown, drawn on every call without asking the
  // cache; panel 2 is not touched.
  if (HiddenFaces) {
    if (selected != 0)
      PanelTile(selected, g.Panel1X, g.Panel1Y);
    else
      Panel1Blank();
    cache[1] = static_cast<std::uint16_t>(hover);
    cache[2] = 0;
    return;
  }
  if (selected == 0 && cache[1] != hover) {
    if (hover != 0 && Tiles[static_cast<long>(hover)].Visible)
      PanelTile(hover, g.Panel1X, g.Panel1Y);
    else
      Panel1Blank();
    cache[1] = static_cast<std::uint16_t>(hover);
  }
  // Runs after the hover step, so a new selection replaces whatever hover tile panel 1 was
  // showing.
  if (selected != 0 && selected != cache[1]) {
    PanelTile(selected, g.Panel1X, g.Panel1Y);
    cache[1] = selected;
  }
  if (selected == 0 && cache[2] != 0) {
    Panel2Blank();
    cache[2] = 0;
  } else if (selected == 0 || cache[2] == hover || selected == s.SecondTile) {
    // Panel 2 still remembers the tile that is now the selection. Forgetting it lets a later call,
    // with the pointer still on that tile, reach the branch below and blank the panel.
    if (selected != 0 && cache[1] == cache[2]) cache[2] = 0;
  } else {
    // A covered tile's face is never shown, as on panel 1.
    if (hover == 0 || hover == selected || !Tiles[static_cast<long>(hover)].Visible)
      Panel2Blank();
    else
      PanelTile(hover, g.Panel2X, g.Panel2Y);
    // Stored for a covered tile too, so the blank cell is not drawn again while the pointer rests
    // there.
    cache[2] = static_cast<std::uint16_t>(hover);
  }
}

void DrawButtons() {
  const std::uint8_t hovered = HoverButton;
  if (hovered >= 1 && hovered <= 5) Button(hovered, MouseDown ? 2 : 1);
  // The hovered button is skipped with its flag left as it is, so a pending redraw to the normal
  // look happens once the pointer has left.
  for (int i = 1; i <= 5; ++i)
    if (RenderState.ButtonRedraw[i] && i != hovered) {
      Button(i, 0);
      RenderState.ButtonRedraw[i] = false;
    }
}

namespace {

void AllowanceIcons(std::uint8_t allowance, std::uint8_t left, const BoundedArray<TPoint16, 1, 3>& at,
                    std::uint16_t& cached) {
  // An allowance of 4 means unlimited and shows row 2 throughout. Otherwise, with one left, icon 1
  // takes row 0 and icons 2 and 3 take row 1.
  for (int i = 1; i <= 3; ++i) {
    Icon(allowance == 4 ? 2 : i > left ? 1 : 0, at[i]);
    cached = left;
  }
}

}  // namespace

void DrawHintIcons() { AllowanceIcons(HintAllowance, HintsLeft, Geometry.HintIconPos, RenderState.CachedHints); }

void DrawShuffleIcons() {
  AllowanceIcons(ShuffleAllowance, ShufflesLeft, Geometry.ShuffleIconPos, RenderState.CachedShuffles);
}

void DrawModeIcon() {
  // Levels above 2 share the icon of level 2. Rows 3..5 serve the normal rule and 6..8 sum of ten,
  // following the three allowance rows.
  const int level = Level <= 2 ? Level : 2;
  Icon((SumOfTen ? 6 : 3) + level, Geometry.ModeIconPos);
}

std::string FpsText(double ElapsedSeconds) {
  double t = ElapsedSeconds;
  // The negated comparison also catches a NaN, for which every ordered comparison is false. The
  // lower bound gives 1 / 0.0010011, rounded to 999.
  if (!(t >= 0.0010011)) t = 0.0010011;  // also for a time that is not a number
  const double rate = std::nearbyint(1.0 / t);  // to nearest, a half to even
  return "FPS: " + std::to_string(static_cast<long long>(rate));
}

void DrawFps(bool Show) {
  // The corner is restored even when Show is false, which is how the last text disappears;
  // otherwise new digits would land on old ones.
  TBitmap32& work = SizedWorkBitmap(65, 13);
  RenderBoard(work, -1, -2);
  CopyWorkToScene(1, 2);
  if (!Show) return;
  const std::string text = FpsText(HiTimer.Elapsed());
  const TColor32 colour = SceneBitmap.Font.Color;
  // The destructor puts the font colour back on every way out, an exception from TextOut included.
  struct TPutBack {
    TColor32 c;
    ~TPutBack() { SceneBitmap.Font.Color = c; }
  } putBack{colour};
  SceneBitmap.Font.Color = clBlack32;
  SceneBitmap.TextOut(2, 2, text);
  // Drawn second and one pixel up and left, so the black text remains visible as a shadow.
  SceneBitmap.Font.Color = 0xFF00FF00u;
  SceneBitmap.TextOut(1, 1, text);
}

}  // namespace q
