// The pause and game-over screens, their pulsing messages, the banner after
// the end of a game and the speed-bonus popup.
#include <cmath>

#include "game/GeometryRecord.h"
#include "game/RenderStateRecord.h"
#include "game/u_MahJongg.h"
#include "menus/u_GlobalState.h"
#include "render/u_Graphix.h"
#include "render/u_GraphixPlay.h"

namespace q {

namespace {

TRectI R(const TRect16& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }
int PictureWidth() { return BoardPicture ? BoardPicture->Width() : 0; }
// Zero without a board picture, so the centring below still yields a position and no null picture
// is read.
int PictureHeight() { return BoardPicture ? BoardPicture->Height() : 0; }

void DrawText(const TRect16& r, int x, int y) { DrawSheetRect(BoardTextSheet.get(), R(r), x, y); }

// The tiles of the play area face down.
void FaceDownPlayArea() {
  // The board is rendered shifted by the negated corner, so board point (c.Left, c.Top) lands on
  // (0, 0) of the work bitmap and the copy puts it back in its place.
  const TRect16& c = Geometry.ClipRect;
  const int w = c.Right - c.Left, h = c.Bottom - c.Top;
  if (w <= 0 || h <= 0) return;
  RenderBoardFixedFace(SizedWorkBitmap(w, h), static_cast<std::int16_t>(-c.Left), static_cast<std::int16_t>(-c.Top),
                       6, 4);
  CopyWorkToScene(c.Left, c.Top);
}

// A and B side by side, centred together across, each centred on its own height.
void BannerPair(const TRect16& a, const TRect16& b) {
  const int wa = a.Right - a.Left, ha = a.Bottom - a.Top;
  const int wb = b.Right - b.Left, hb = b.Bottom - b.Top;
  // With a picture 800 wide and parts of 200 and 100, x is (800 - 300) / 2 = 250 and B starts at
  // 450.
  const int x = (PictureWidth() - (wa + wb)) / 2;
  DrawText(a, x, (PictureHeight() - ha) / 2);
  DrawText(b, x + wa, (PictureHeight() - hb) / 2);
}

// The message M below the banner pair, Below being the rectangle whose height
// sets the distance.
void MessageAtFull(const TRect16& m, const TRect16& below) {
  // The offset is twice the height of Below: in a picture 600 high, a message of 40 with Below 60
  // high starts at 280 + 120 = 400.
  const int w = m.Right - m.Left, h = m.Bottom - m.Top;
  DrawText(m, (PictureWidth() - w) / 2, (PictureHeight() - h) / 2 + 2 * (below.Bottom - below.Top));
}

void PulsingMessage(const TRect16& m, const TRect16& below) {
  const int w = m.Right - m.Left, h = m.Bottom - m.Top;
  if (w <= 0 || h <= 0) return;
  const int x = (PictureWidth() - w) / 2;
  const int y = (PictureHeight() - h) / 2 + 2 * (below.Bottom - below.Top);
  // The text is blended onto a freshly rendered background in the work bitmap, and only the
  // finished result reaches the scene. Blending straight onto the scene would pile each pulse on
  // top of the one before.
  TBitmap32& work = SizedWorkBitmap(w, h);
  RenderBoardFixedFace(work, static_cast<std::int16_t>(-x), static_cast<std::int16_t>(-y), 6, 4);
  if (BoardTextSheet) {
    const TDrawMode mode = BoardTextSheet->DrawMode;
    TScopedDrawMode pulse(*BoardTextSheet, mode, MessagePulseAlpha(GameClock - PauseStartTime), mode, 255);
    BoardTextSheet->DrawTo(work, 0, 0, R(m));
  }
  CopyWorkToScene(x, y);
}

}  // namespace

std::uint8_t MessagePulseAlpha(std::uint32_t T) {
  // The absolute value keeps the result within 0..255, so the cast cannot overflow. The pulse
  // starts at 0, peaks after about 864 ms and is back at 0 after about 1728 ms; T = 275 gives 122.
  const double v = std::fabs(std::sin(static_cast<double>(T) / 550.0)) * 255.0;
  return static_cast<std::uint8_t>(std::nearbyint(v));  // to nearest, a half to even
}

void DrawPausedBoard() {
  const TGeometry& g = Geometry;
  FaceDownPlayArea();
  // The text goes on after the face-down render, which would otherwise cover it. With effects off
  // no pulsing frame follows, so the message is drawn here once.
  if (!MenuOpen) {
    BannerPair(g.TextRect1, g.TextRect2);
    if (EffectsOff) MessageAtFull(g.PauseRect, g.TextRect2);
  } else {
    DrawBoardPictureBlended(g.DimAlpha);
  }
}

void DrawGameOverBoard(bool Lost) {
  const TGeometry& g = Geometry;
  FaceDownPlayArea();
  BannerPair(g.TextRect1, Lost ? g.LostRect : g.WonRect);
  // The distance comes from WonRect even after a lost game, which keeps this message where
  // DrawGameOverMessage puts its pulsing one.
  if (EffectsOff && NewHighScore) MessageAtFull(g.NewHighRect, g.WonRect);
}

void DrawPauseMessage() { PulsingMessage(Geometry.PauseRect, Geometry.TextRect2); }

void DrawGameOverMessage() { PulsingMessage(Geometry.NewHighRect, Geometry.WonRect); }

void DrawGameOverBanner() {
  const TRect16& b = Geometry.GameOverBannerRect;
  const int w = b.Right - b.Left, h = b.Bottom - b.Top;
  DrawText(b, (PictureWidth() - w) / 2, (PictureHeight() - h) / 2 + 5 * h);
}

void RedrawPlayScreen(bool BannerShown) {
  RenderBoardToScene();
  RedrawWholeStatusDisplay();
  DrawShuffleIcons();
  DrawHintIcons();
  DrawModeIcon();
  if (GameState == gsGameOver) {
    // Every end with no tile left is a win, every other one a loss.
    DrawGameOverBoard(TilesLeft != 0);
    if (BannerShown) DrawGameOverBanner();
  } else if (GameState == gsPaused) {
    DrawPausedBoard();
  }
  // The face panels again: panel 1 from the selection or the hover, panel 2
  // from the hover, each the blank cell when it shows no tile.
  auto& panels = RenderState.CachedPanelFaces;
  panels[1] = 0xFFFF;
  panels[2] = 0xFFFF;
  UpdateFacePanels();
  if (panels[2] == 0xFFFF) panels[2] = 0;  // a selection that is its own second tile: panel 2 as drawn
  for (int i = 1; i <= 5; ++i) RenderState.ButtonRedraw[i] = true;
  DrawButtons();
}

void DrawBonusPopup() {
  // At exactly 765 ms the popup still passes with alpha 255 - 255 = 0; a later time would take the
  // subtraction below zero and wrap the byte.
  if (GameClock > SpeedMatchTime + 765) {
    SpeedMatchTile = 0;
    return;
  }
  const TGeometry& g = Geometry;
  // After 300 ms alpha is 155 and the popup has risen (255 - 155) / 5 = 20 pixels. With effects
  // off alpha stays 255, so it neither fades nor rises.
  const std::uint8_t alpha =
      EffectsOff ? 255 : static_cast<std::uint8_t>(255 - (GameClock - SpeedMatchTime) / 3);
  const TTile& t = Tiles[SpeedMatchTile];
  const int fx = g.OriginX + t.X * g.StepX + t.Layer * g.LayerDX;
  const int fy = g.OriginY + t.Y * g.StepY + t.Layer * g.LayerDY;
  int x = fx + g.StepX - (g.PopupRect.Right + g.HitOffsetX) / 2;
  int y = EffectsReduced ? fy : fy - (255 - alpha) / 5;
  const int w = g.PopupRect.Right - g.PopupRect.Left, h = g.PopupRect.Bottom - g.PopupRect.Top;
  const TRect16& c = g.ClipRect;
  // The right and bottom edges are tested last and win: a popup larger than the play area sticks
  // out at the left or top.
  if (x < c.Left) x = c.Left;
  if (y < c.Top) y = c.Top;
  if (x + w > c.Right) x = c.Right - w;
  if (y + h > c.Bottom) y = c.Bottom - h;
  // The clamped place is stored, since RedrawDirtyTiles restores the previous popup's area from
  // the scene.
  RenderState.PopupPos[1] = static_cast<std::int16_t>(x);
  RenderState.PopupPos[2] = static_cast<std::int16_t>(y);
  if (!BoardTextSheet) return;
  const TDrawMode mode = BoardTextSheet->DrawMode;
  TScopedDrawMode fade(*BoardTextSheet, mode, alpha, mode, 255);
  BoardTextSheet->DrawTo(SceneBitmap, x, y, TRectI{g.PopupRect.Left, g.PopupRect.Top, g.PopupRect.Right, g.PopupRect.Bottom});
}

}  // namespace q
