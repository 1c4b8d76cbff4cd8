// The reshuffle and start transitions, played on the game clock.
#include "game/GeometryRecord.h"
#include "game/u_MahJongg.h"
#include "menus/u_GlobalState.h"
#include "render/u_Graphix.h"
#include "render/u_GraphixPlay.h"

namespace q {

namespace {

TBitmap32& Snapshot(TBitmapRef& b) {
  if (!b) b = std::make_unique<TBitmap32>();
  b->SetSize(Geometry.BoardArea.Right, Geometry.BoardArea.Bottom);
  return *b;
}

// The snapshot of the board drawn whole at the board area's corner.
void CopyBoardSnapshot() {
  if (!BoardSnapshot) return;
  TScopedDrawMode opaque(*BoardSnapshot, dmOpaque, 255, dmOpaque, 255);
  BoardSnapshot->DrawTo(SceneBitmap, Geometry.BoardArea.Left, Geometry.BoardArea.Top);
}

}  // namespace

void RenderBoardSnapshot() {
  RenderBoard(Snapshot(BoardSnapshot), static_cast<std::int16_t>(-Geometry.BoardArea.Left),
              static_cast<std::int16_t>(-Geometry.BoardArea.Top));
}

void RenderFaceDownSnapshot() {
  RenderBoardFixedFace(Snapshot(FaceDownSnapshot), static_cast<std::int16_t>(-Geometry.BoardArea.Left),
                       static_cast<std::int16_t>(-Geometry.BoardArea.Top), 6, 4);
}

void DrawBlankPanels() {
  const TGeometry& g = Geometry;
  const TRectI blank{6 * g.FaceWidth, 4 * g.FaceHeight, 7 * g.FaceWidth, 5 * g.FaceHeight};
  DrawSheetRect(FaceSheet.get(), blank, g.Panel1X, g.Panel1Y);
  DrawSheetRect(FaceSheet.get(), blank, g.Panel2X, g.Panel2Y);
}

namespace {
// The snapshots cover the whole board area, the status column with it: its
// values and the mode icon go back on top (the other icons and the buttons
// are drawn at the end of every tick).
void RedrawStatusColumn() {
  RedrawStatusValues();
  DrawModeIcon();
}
}  // namespace

void ShuffleTransitionTick() {
  std::uint32_t t = GameClock - AnimStart;
  if (t <= 255) {
    CopyBoardSnapshot();
    DrawImageBlended(FaceDownSnapshot.get(), static_cast<std::uint8_t>(t));
    RedrawStatusColumn();
  } else {
    bool lost = false;
    if (!ShuffleDealt) {
      ShuffleDealt = true;
      ReshuffleTiles();
      for (int again = 0; MovesAvailable == 0 && again < 255; ++again) ReshuffleTiles();
      if (MovesAvailable == 0) {
        GameOver(true);
        t = 256;
        lost = true;
      }
      RenderBoardSnapshot();
      UpdateStatusDisplay();
    }
    if (t > 511) {
      t = 511;
      GameState = gsPlaying;
      GameStartTime += GameClock - AnimStart;
      UpdateFacePanels();
    }
    // A deal that opened no move has drawn the lost screen: it stays.
    if (!lost) {
      CopyBoardSnapshot();
      DrawImageBlended(FaceDownSnapshot.get(), static_cast<std::uint8_t>(511 - t));
      RedrawStatusColumn();
    }
  }
  DrawShuffleIcons();
  DrawHintIcons();
  DrawButtons();
}

void StartFadeTick() {
  std::uint32_t t = (GameClock - AnimStart) / 3;
  if (t > 305) {
    t = 305;
    GameState = gsPlaying;
  }
  UpdateStatusDisplay();
  if (GameState == gsGameOver) {
    DrawShuffleIcons();
    DrawHintIcons();
    return;
  }
  CopyBoardSnapshot();
  DrawBoardPictureBlended(static_cast<std::uint8_t>(t <= 50 ? 255 : 305 - t));
  // The board area takes in the status column: its values go back on top.
  RedrawStatusValues();
  DrawShuffleIcons();
  DrawHintIcons();
  DrawModeIcon();
  InitScore();
  GameStartTime = GameClock;
}

}  // namespace q
