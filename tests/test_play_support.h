// The play-screen fixture: a small board whose every sheet cell, glyph, icon
// and button look has a colour of its own, drawn into a scene filled with a
// sentinel colour, so one pixel tells what was drawn there and whether
// anything was drawn at all.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "game/GeometryRecord.h"
#include "game/RenderStateRecord.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggSounds.h"
#include "game/u_MahJonggView.h"
#include "menus/u_GlobalState.h"
#include "render/u_Graphix.h"
#include "render/u_GraphixPlay.h"
#include "services/u_HiTimer.h"
#include "tests/TileFixture.h"

namespace qt {

using namespace q;

constexpr TColor32 Sentinel = 0xFF010203u;
constexpr int FW = 8, FH = 10, OX = 20, OY = 30;
constexpr int SceneW = 160, SceneH = 120;

inline TColor32 CellColor(int r, int c) {
  return Color32(static_cast<std::uint8_t>(10 + c * 25), static_cast<std::uint8_t>(10 + r * 24), 77);
}
inline TColor32 BoardColor(int x, int y) { return Color32(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 40); }
// Glyph k of the text sheet (digits 0..9, separator 10, colon 11).
inline TColor32 GlyphColor(int k) { return Color32(static_cast<std::uint8_t>(5 + k * 10), 200, 1); }
inline int GlyphWidth(int k) { return k < 10 ? 3 + k % 3 : 2; }
// Text-sheet rectangles: banners and messages, each its own colour.
inline TColor32 TextColor(int k) { return Color32(250, static_cast<std::uint8_t>(20 * k), 2); }
// Button sheet: button i (1..5) in look c (0..2).
inline TColor32 ButtonColor(int i, int c) { return Color32(static_cast<std::uint8_t>(40 * i), static_cast<std::uint8_t>(60 + 60 * c), 3); }
inline TColor32 IconColor(int row) { return Color32(4, static_cast<std::uint8_t>(10 + 25 * row), 250); }
constexpr TColor32 BarNormal = 0xFF00C800u, BarWarning = 0xFFC80000u, BarEmpty = 0xFF505050u;

inline TBitmapRef Sheet(int w, int h, TDrawMode mode, const std::function<TColor32(int, int)>& color) {
  auto b = std::make_unique<TBitmap32>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, color(x, y));
  b->DrawMode = mode;
  return b;
}

inline TRect16 R16(int l, int t, int r, int b) {
  return {static_cast<std::int16_t>(l), static_cast<std::int16_t>(t), static_cast<std::int16_t>(r),
          static_cast<std::int16_t>(b)};
}
inline TPoint16 P16(int x, int y) { return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}; }

// Text-sheet layout: glyphs in row 0 (glyph k at x = 6k, 4 high), the popup
// at (0, 10)-(10, 16), banners below: 1 TextRect1 (0,20)-(20,26),
// 2 TextRect2 (20,20)-(31,29), 3 PauseRect (0,30)-(15,34), 4 banner (20,30)-(44,33),
// 5 WonRect (0,40)-(13,47), 6 LostRect (20,40)-(37,45), 7 NewHighRect (0,50)-(17,54).
class PlayScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMahJonggState();
    ResetGraphixState();
    ResetGlobalState();
    ResetGeometry();
    ResetMahJonggView();
    ResetSoundState();
    ResetHiTimer();
    TGeometry& g = Geometry;
    g.FaceWidth = FW;
    g.FaceHeight = FH;
    g.StepX = 4;
    g.StepY = 5;
    g.LayerDX = 2;
    g.LayerDY = -2;
    g.OriginX = OX;
    g.OriginY = OY;
    g.BodyOffsetX = -1;
    g.BodyOffsetY = -1;
    g.BodyFrameWidth = 11;
    g.BodyFrameHeight = 13;
    g.CornerPatchWidth = 6;
    g.CornerPatchHeight = 6;
    g.UnavailableFacesY = 5 * FH;
    g.HitOffsetX = 2;
    g.ClipRect = R16(15, 5, 150, 115);
    g.BoardArea = R16(0, 0, SceneW, SceneH);
    g.DimAlpha = 150;
    for (int k = 0; k < 12; ++k)
      g.GlyphRects[k] = {static_cast<std::uint16_t>(6 * k), 0, static_cast<std::uint16_t>(6 * k + GlyphWidth(k)), 4};
    g.DigitSpacing = 1;
    g.SeparatorSpacing = 2;
    g.ColonSpacing = 1;
    g.PopupRect = {0, 10, 10, 16};
    g.TextRect1 = R16(0, 20, 20, 26);
    g.TextRect2 = R16(20, 20, 31, 29);
    g.PauseRect = R16(0, 30, 15, 34);
    g.GameOverBannerRect = R16(20, 30, 44, 33);
    g.WonRect = R16(0, 40, 13, 47);
    g.LostRect = R16(20, 40, 37, 45);
    g.NewHighRect = R16(0, 50, 17, 54);
    g.ScorePos = P16(2, 2);
    g.ScoreBack = R16(1, 1, 14, 8);
    g.MovesPos = P16(2, 12);
    g.MovesBack = R16(1, 11, 14, 18);
    g.TilesLeftPos = P16(2, 22);
    g.TilesLeftBack = R16(1, 21, 14, 28);
    g.ClockPos = P16(2, 32);
    g.ClockBack = R16(1, 31, 14, 38);
    g.TimeBarPos = P16(1, 40);
    g.TimeBarStrip = {0, 60, 10, 3};
    g.ButtonStrip = {0, 0, 6, 4};
    for (int i = 1; i <= 5; ++i) g.ButtonRects[i] = R16(1, 60 + 5 * (i - 1), 7, 64 + 5 * (i - 1));
    g.IconStrip = R16(30, 0, 34, 3);
    for (int i = 1; i <= 3; ++i) {
      g.HintIconPos[i] = P16(1 + 5 * (i - 1), 90);
      g.ShuffleIconPos[i] = P16(1 + 5 * (i - 1), 95);
    }
    g.ModeIconPos = P16(1, 100);
    g.Panel1X = 1;
    g.Panel1Y = 106;
    g.Panel2X = 10;
    g.Panel2Y = 106;

    BoardPicture = Sheet(SceneW, SceneH, dmOpaque, BoardColor);
    FaceSheet = Sheet(9 * FW, 10 * FH, dmOpaque, [](int x, int y) { return CellColor(y / FH, x / FW); });
    SymbolSheet = Sheet(9 * FW, 5 * FH, dmBlend, [](int, int) { return TColor32{0}; });
    TileBodySheet = Sheet(5 * 11, 13, dmBlend, [](int x, int) { return Color32(200, static_cast<std::uint8_t>(30 + x / 11 * 40), 10); });
    CornerPatchSheet = Sheet(4 * 6, 6, dmBlend, [](int x, int) { return Color32(5, 5, static_cast<std::uint8_t>(100 + x / 6 * 30)); });
    HoverSheet = Sheet(2 * FW, FH, dmBlend, [](int x, int) { return x < FW ? Color32(255, 255, 255) : Color32(0, 0, 0); });
    BoardTextSheet = Sheet(72, 60, dmBlend, [](int x, int y) -> TColor32 {
      if (y < 4) {
        const int k = x / 6;
        return k < 12 && x % 6 < GlyphWidth(k) ? GlyphColor(k) : TColor32{0};
      }
      if (y >= 10 && y < 16 && x < 10) return Color32(255, 255, 0);
      const int band = (y - 20) / 10, right = x >= 20;
      if (y >= 20) return TextColor(1 + band * 2 + right);
      return TColor32{0};
    });
    ButtonSheet = Sheet(40, 70, dmOpaque, [](int x, int y) -> TColor32 {
      if (y < 20 && x < 18) return ButtonColor(y / 4 + 1, x / 6);
      if (x >= 30 && x < 34 && y < 27) return IconColor(y / 3);
      if (y >= 60 && y < 63) return x < 10 ? BarNormal : x < 20 ? BarWarning : x < 30 ? BarEmpty : 0;
      return TColor32{0};
    });
    InitGraphics();
    SceneBitmap.SetSize(SceneW, SceneH);
    SceneBitmap.Clear(Sentinel);
    GameClock = 100000;
    SelectionState.HintTime = SelectionState.HoverChangeTime = 1;
  }

  void AddTile(int n, int x, int y, int z, int face, bool visible = true) {
    PlaceTile(n, x, y, z);
    TTile& t = Tiles[n];
    t.Face = static_cast<std::int8_t>(face);
    t.MatchGroup = static_cast<std::int8_t>(face);
    t.Free = true;
    t.Visible = visible;
    t.Uncovered = visible;
    t.OpenSide = true;
    t.HasPartner = true;
  }

  // Five tiles apart from one another; tile 5 lies on layer 1.
  void FiveTiles() {
    AddTile(1, 0, 0, 0, 1);
    AddTile(2, 4, 0, 0, 2);
    AddTile(3, 8, 2, 0, 3);
    AddTile(4, 2, 6, 0, 4);
    AddTile(5, 14, 10, 1, 5);
    TilesLeft = 5;
  }

  // Two pairs in one row on layer 0, faces 1 2 2 1, so that the inner pair
  // (2, 3) is free only once the outer pair (1, 4) is gone and the bodies of
  // neighbours overlap; a pair of face 3 apart from them (5, 6), which keeps
  // a move open; and a lone face 4 (7), a free tile without a partner. The
  // flags as the game model works them out; hit rectangles 6 x 10 pixels.
  void RowOfTwoPairs() {
    AddTile(1, 0, 0, 0, 1);
    AddTile(2, 2, 0, 0, 2);
    AddTile(3, 4, 0, 0, 2);
    AddTile(4, 6, 0, 0, 1);
    AddTile(5, 0, 8, 0, 3);
    AddTile(6, 12, 8, 0, 3);
    AddTile(7, 12, 2, 0, 4);
    RecomputeBoard(true);
    Geometry.HitWidth = 6;
    Geometry.HitHeight = 10;
  }
  // The middle of tile T's hit rectangle (the hit rectangles of
  // RowOfTwoPairs: 6 x 10 pixels, 2 right of the face).
  static TScenePoint HitPoint(std::uint16_t T) {
    const TGeometry& g = Geometry;
    const TRectI f = TileFaceRect(T);
    return {f.Left + g.HitOffsetX + g.HitWidth / 2, f.Top + g.HitHeight / 2};
  }
  static void PointAt(std::uint16_t T) { MousePos = HitPoint(T); }
  // A match of A and B as two clicks make it: A selected, the mouse moved
  // onto B and found by the hover test, B clicked. The mouse stays there.
  static void MatchPair(std::uint16_t A, std::uint16_t B) {
    TSelectionState& s = SelectionState;
    PointAt(B);
    UpdateHoverTile();
    s.SelectedTile = A;
    s.SecondTile = B;
    TrySelectionMatch();
  }
  // One frame of play as far as the board goes: the hover test, the redraw
  // of changed tiles, 16 ms.
  static void PlayFrame() {
    UpdateHoverTile();
    RedrawDirtyTiles();
    GameClock += 16;
  }
  // A whole render of the model as it stands with no removed tile drawn (no
  // removal fade), leaving every field as it was.
  static TBitmap32 RenderWithoutRemoved() {
    const TRenderState keepRender = RenderState;
    const TSelectionState keepSel = SelectionState;
    const std::uint16_t keepUndo = UndoCount;
    UndoCount = 0;
    TBitmap32 b = FullRender();
    UndoCount = keepUndo;
    RenderState = keepRender;
    SelectionState = keepSel;
    return b;
  }
  // A whole render as the pause, the menu or a reshuffle make it, leaving
  // every field as it was.
  static TBitmap32 WholeRenderKeepingState() {
    const TRenderState keepRender = RenderState;
    const TSelectionState keepSel = SelectionState;
    TBitmap32 b = FullRender();
    RenderState = keepRender;
    SelectionState = keepSel;
    return b;
  }
  // Pixels where the scene differs from Ref.
  static int PixelsDiffering(const TBitmap32& ref) {
    int n = 0;
    for (int y = 0; y < SceneBitmap.Height(); ++y)
      for (int x = 0; x < SceneBitmap.Width(); ++x) n += At(x, y) != ref.Pixel(x, y);
    return n;
  }
  static int PixelsDiffering(const TBitmap32& a, const TBitmap32& b) {
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
    return n;
  }

  static TColor32 At(int x, int y) { return SceneBitmap.Pixel(x, y); }
  // The scene's pixels outside the given rectangles are all the sentinel.
  static bool OnlyInside(const std::vector<TRectI>& rs) {
    for (int y = 0; y < SceneBitmap.Height(); ++y)
      for (int x = 0; x < SceneBitmap.Width(); ++x) {
        bool inside = false;
        for (const TRectI& r : rs) inside = inside || (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom);
        if (!inside && At(x, y) != Sentinel) return false;
      }
    return true;
  }
  static bool Untouched() { return OnlyInside({}); }
  // A full render of the board as it stands.
  static TBitmap32 FullRender() {
    TBitmap32 b(SceneBitmap.Width(), SceneBitmap.Height());
    RenderBoard(b, 0, 0);
    return b;
  }
  // Every pixel of the rectangles equals the same pixel of Ref.
  static bool InsideEquals(const std::vector<TRectI>& rs, const TBitmap32& ref) {
    for (const TRectI& r : rs)
      for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, SceneBitmap.Height()); ++y)
        for (int x = std::max(r.Left, 0); x < std::min(r.Right, SceneBitmap.Width()); ++x)
          if (At(x, y) != ref.Pixel(x, y)) return false;
    return true;
  }
  // Runs of one colour along row y from x0: (start, colour) of each run that
  // is not the sentinel.
  static std::vector<std::pair<int, TColor32>> Runs(int y, int x0, int x1) {
    std::vector<std::pair<int, TColor32>> out;
    TColor32 prev = Sentinel;
    for (int x = x0; x < x1; ++x) {
      const TColor32 c = At(x, y);
      if (c != Sentinel && c != prev) out.push_back({x, c});
      prev = c;
    }
    return out;
  }
};

}  // namespace qt
