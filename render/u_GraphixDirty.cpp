// The redraw of changed tiles: each named rectangle is rendered from the
// whole board and copied onto the scene.
#include "game/GeometryRecord.h"
#include "game/RenderStateRecord.h"
#include "game/u_MahJongg.h"
#include "menus/u_GlobalState.h"
#include "render/u_Graphix.h"
#include "render/u_GraphixPlay.h"

namespace q {

void DrawSheetRect(TBitmap32* Sheet, const TRectI& Src, int X, int Y) {
  if (!Sheet) return;
  TBitmap32& s = *Sheet;
  const TDrawMode mode = s.DrawMode;
  TScopedDrawMode full(s, mode, 255, mode, 255);
  s.DrawTo(SceneBitmap, X, Y, Src);
}

TBitmap32& SizedWorkBitmap(int W, int H) {
  if (!WorkBitmap) WorkBitmap = std::make_unique<TBitmap32>();
  WorkBitmap->SetSize(W, H);
  return *WorkBitmap;
}

void CopyWorkToScene(int X, int Y) {
  if (!WorkBitmap) return;
  // The loaders use WorkBitmap for their temporaries and may leave it blending.
  TScopedDrawMode opaque(*WorkBitmap, dmOpaque, 255, dmOpaque, 255);
  WorkBitmap->DrawTo(SceneBitmap, X, Y);
}

void RestoreRect(int X, int Y, int W, int H) {
  if (W <= 0 || H <= 0) return;
  TBitmap32& work = SizedWorkBitmap(W, H);
  RenderBoard(work, static_cast<std::int16_t>(-X), static_cast<std::int16_t>(-Y));
  CopyWorkToScene(X, Y);
}

namespace {

void FacePoint(std::uint16_t Tile, int& fx, int& fy) {
  const TTile& t = Tiles[Tile];
  const TGeometry& g = Geometry;
  fx = t.X * g.StepX + g.OriginX + t.Layer * g.LayerDX;
  fy = t.Y * g.StepY + g.OriginY + t.Layer * g.LayerDY;
}

void Restore(const TRectI& r) { RestoreRect(r.Left, r.Top, r.Width(), r.Height()); }
void RestoreBody(std::uint16_t Tile) { Restore(TileBodyRect(Tile)); }
void RestoreFace(std::uint16_t Tile) { Restore(TileFaceRect(Tile)); }

}  // namespace

TRectI TileBodyRect(std::uint16_t Tile) {
  int fx, fy;
  FacePoint(Tile, fx, fy);
  const TGeometry& g = Geometry;
  const int l = fx + g.BodyOffsetX, t = fy + g.BodyOffsetY;
  return {l, t, l + g.BodyFrameWidth, t + g.BodyFrameHeight};
}

TRectI TileFaceRect(std::uint16_t Tile) {
  int fx, fy;
  FacePoint(Tile, fx, fy);
  return {fx, fy, fx + Geometry.FaceWidth, fy + Geometry.FaceHeight};
}

TRectI SlideRestoreRect(int K) {
  TRectI r = TileBodyRect(RenderState.RemovedPair[K]);
  const int s = RenderState.SlideOffset[K - 1];
  r.Left += s;
  r.Right += s;
  if (!EffectsReduced) {
    r.Right += 25;
    const std::int16_t dir = K == 1 ? SelectionState.RemoveDirA : SelectionState.RemoveDirB;
    if (dir > 0) {
      r.Left -= 25;
      r.Right -= 25;
    }
  }
  return r;
}

void RedrawDirtyTiles() {
  TRenderState& rs = RenderState;
  const TSelectionState& s = SelectionState;
  // 1, 2: the selection, and the tile that was selected before.
  if (s.SelectedTile != 0) RestoreBody(s.SelectedTile);
  if (rs.RedrawSelected != 0) {
    RestoreBody(rs.RedrawSelected);
    rs.RedrawSelected = 0;
  }
  // 3: the hint pair pulses every frame; the previous pair once.
  for (int k = 1; k <= 2; ++k) {
    const std::uint16_t hint = k == 1 ? s.HintTile : s.HintPartner;
    if (hint != 0) RestoreBody(hint);
    if (rs.RedrawHintPair[k] != 0) {
      RestoreBody(rs.RedrawHintPair[k]);
      rs.RedrawHintPair[k] = 0;
    }
  }
  // 4: a pair put back by take-back.
  for (int k = 1; k <= 2; ++k)
    if (rs.RedrawTakeBackPair[k] != 0) {
      RestoreBody(rs.RedrawTakeBackPair[k]);
      rs.RedrawTakeBackPair[k] = 0;
    }
  // 5: the fading, sliding removed pair; the render of this step sets the
  // flag again while the fade lasts, and the clearing follows that render.
  if (rs.RemoveAnimRunning)
    for (int k = 1; k <= 2; ++k)
      if (rs.RemovedPair[k] != 0) {
        Restore(SlideRestoreRect(k));
        rs.RemoveAnimRunning = false;
      }
  // 6: tiles whose aid mark changed.
  const int changed = rs.ChangedTiles[0];
  for (int i = 1; i <= changed; ++i) RestoreFace(rs.ChangedTiles[i]);
  rs.ChangedTiles[0] = 0;
  // 7: where the bonus popup stood in the previous frame.
  if (rs.PopupPos[1] != 0) {
    const TRectU8& p = Geometry.PopupRect;
    RestoreRect(rs.PopupPos[1], rs.PopupPos[2], p.Right - p.Left, p.Bottom - p.Top);
    rs.PopupPos[1] = 0;
  }
  // 8 to 10: the hover fades.
  if (rs.RedrawHover != 0) {
    RestoreFace(rs.RedrawHover);
    if (SelectionState.HoverTile == 0) rs.RedrawHover = 0;
  }
  if (rs.RedrawPrevHover != 0) {
    RestoreFace(rs.RedrawPrevHover);
    if (SelectionState.PrevHoverTile == 0) rs.RedrawPrevHover = 0;
  }
  if (!EffectsReduced && rs.RedrawOldHover != 0) {
    RestoreFace(rs.RedrawOldHover);
    rs.RedrawOldHover = 0;
  }
}

}  // namespace q
