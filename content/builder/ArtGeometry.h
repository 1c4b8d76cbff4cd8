// The one source of every size and position of the default look: the
// pictures are drawn from these numbers and the configuration files are
// written from them, so the two cannot drift apart.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace qc {

struct TArtRect {
  int L = 0, T = 0, W = 0, H = 0;
  int R() const { return L + W; }
  int B() const { return T + H; }
  bool Contains(const TArtRect& o) const { return o.L >= L && o.T >= T && o.R() <= R() && o.B() <= B(); }
  bool Meets(const TArtRect& o) const { return o.L < R() && L < o.R() && o.T < B() && T < o.B(); }
};
struct TArtPoint {
  int X = 0, Y = 0;
};

constexpr int ScreenW = 800, ScreenH = 600;

// The tile set "MahJongg".
struct TTileArt {
  // A face cell; the tile's faces touch their neighbours (StepX = FaceW / 2).
  int FaceW = 40, FaceH = 52;
  // The tile's visible thickness (its left and lower sides) equals the shift
  // of a layer, up and to the right, so a tile on top of another sits on it.
  int Depth = 5, Shadow = 3;
  int LayerDX() const { return Depth; }
  int LayerDY() const { return -Depth; }
  int StepX() const { return FaceW / 2; }
  int StepY() const { return FaceH / 2; }
  // A body frame: the face area at its top right, the sides and the shadow to
  // the left and below.
  int BodyOffsetX() const { return -(Depth + Shadow); }
  int BodyOffsetY() const { return 0; }
  int BodyW() const { return FaceW + Depth + Shadow; }
  int BodyH() const { return FaceH + Depth + Shadow; }
  // The hit rectangle is the face.
  int HitOffsetX = 0, HitOffsetY = 0;
  int HitW() const { return FaceW; }
  int HitH() const { return FaceH; }
  // A corner patch: the right half of the tile's lower side.
  int PatchW() const { return StepX(); }
  int PatchH() const { return Depth; }

  // The face sheet: nine cells a row, two blocks of five rows, then the
  // miniature sprite.
  int FaceSheetW() const { return 9 * FaceW; }
  int MiniSpriteX = 0;
  int MiniSpriteY() const { return 10 * FaceH; }
  int FaceSheetH() const { return MiniSpriteY() + MiniSpriteH(); }

  // The layout miniature of the menus: sprites of a small tile with a side of
  // MiniDepth pixels; the top sprite is its face alone.
  int MiniStepX = 14, MiniStepY = 18, MiniDepth = 2;
  int MiniSpriteW() const { return MiniStepX + MiniDepth; }
  int MiniSpriteH() const { return MiniStepY + MiniDepth; }
  int MiniLayerShift() const { return MiniDepth; }
  int MiniTopOffsetX() const { return MiniDepth; }
  int MiniTopOffsetY = 0;
  int MiniTopSrcLeft() const { return MiniDepth; }
  int MiniTopSrcBottom() const { return -MiniDepth; }
  int MiniOriginX = 9, MiniOriginY = 22;

  // The menus' preview pictures.
  int PreviewW = 256, PreviewH = 192;
  // The tile-set preview: 3 x 3 tiles, its first face at (PreviewFaceX,
  // PreviewFaceY); placed centred, its middle face lies under the hover frame
  // that the settings preview draws at (PreviewHoverX, PreviewHoverY).
  int TilePreviewW = 132, TilePreviewH = 174, PreviewFaceX = 8, PreviewFaceY = 10;
  int PreviewHoverX = 110, PreviewHoverY = 71;

  std::vector<std::string> ConfigLines(const TArtPoint& originAdd) const;
};

// A banner of the text sheet, with its text.
struct TBanner {
  TArtRect Rect;
  std::string Text;
  double Size = 0;
};

// The board "Purple" in one language.
struct TBoardArt {
  int Language = 0;
  // The status column at the left; the tiles play to its right.
  int SideW = 104;
  TArtRect Clip{106, 0, ScreenW - 106, ScreenH};
  // The whole screen: the board area is read as a rectangle by the blended
  // draws and as a Right x Bottom size by the snapshots, which agree only
  // when it starts at 0, 0.
  TArtRect Area{0, 0, ScreenW, ScreenH};
  int DimAlpha = 150;
  // The shipped layouts lie within X 127..775 and Y 67..558 with this
  // origin (the builder checks every one against the play area).
  TArtPoint Origin{135, 82};

  // Status values: the labels are part of the language overlay.
  TArtRect ValueCard{6, 32, 92, 174}, IconCard{6, 212, 92, 110}, PanelCard{6, 328, 92, 72};
  // The language overlay covers the status column down to the face panels
  // (the board's loader draws the panels' empty tiles before the overlay).
  int OverlayH = 326;
  TArtPoint ScorePos{12, 51}, TilesLeftPos{12, 93}, MovesPos{12, 135}, ClockPos{12, 177};
  std::array<int, 4> LabelY{36, 78, 120, 162};  // score, tiles, moves, time
  int BackW = 86, BackH = 26;
  TArtRect Back(TArtPoint p) const { return {p.X - 2, p.Y - 2, BackW, BackH}; }
  TArtPoint TimeBarPos{12, 182};
  int TimeBarSegW = 80, TimeBarH = 12;
  int IconW = 24, IconH = 22;
  std::array<TArtPoint, 3> HintIconPos{{{14, 230}, {40, 230}, {66, 230}}};
  std::array<TArtPoint, 3> ShuffleIconPos{{{14, 270}, {40, 270}, {66, 270}}};
  std::array<int, 3> IconLabelY{216, 256, 298};  // hints, shuffles, mode
  TArtPoint ModeIconPos{66, 294};
  TArtPoint Panel1{12, 334}, Panel2{57, 334};
  int ButtonW = 92, ButtonH = 28;
  std::array<TArtPoint, 5> ButtonPos{{{6, 406}, {6, 438}, {6, 470}, {6, 502}, {6, 534}}};

  // The text sheet: popup and glyphs on top, then the banners.
  // The widest row may be up to MaxTextSheetW; the sheet is cut to its rows.
  int MaxTextSheetW = 640, TextSheetW = 640, TextSheetH = 0;
  TArtRect Popup{0, 0, 100, 30};
  int GlyphX = 104, GlyphW = 14, GlyphH = 22, SepW = 6, ColonW = 8;
  int DigitSpacing = 0, SeparatorSpacing = 1, ColonSpacing = 1;
  TArtRect Glyph(int i) const {
    if (i < 10) return {GlyphX + i * GlyphW, 0, GlyphW, GlyphH};
    if (i == 10) return {GlyphX + 10 * GlyphW, 0, SepW, GlyphH};
    return {GlyphX + 10 * GlyphW + SepW, 0, ColonW, GlyphH};
  }
  TArtRect Emblem{0, 32, 60, 60};
  TBanner Paused, Won, Lost, NewHigh, PauseHint, GameOver;
  // Heights of the banners; their widths follow from their texts.
  int BannerH = 60, LineH = 40, HintH = 34;

  // The button sheet: the buttons in three looks, the icon strip and the
  // time bar's three segments.
  TArtRect IconStripRow0() const { return {0, 5 * ButtonH + 4, IconW, IconH}; }
  TArtPoint TimeBarStrip() const { return {IconW + 4, 5 * ButtonH + 4}; }
  int ButtonSheetW() const { return std::max(3 * ButtonW, TimeBarStrip().X + 3 * TimeBarSegW); }
  int ButtonSheetH() const { return IconStripRow0().T + 9 * IconH; }
  TArtRect ButtonRect(int k) const { return {ButtonPos[static_cast<std::size_t>(k)].X, ButtonPos[static_cast<std::size_t>(k)].Y, ButtonW, ButtonH}; }

  // Lays the banners out in the text sheet once their widths are known.
  void PlaceBanners();
  std::vector<std::string> ConfigLines(const TArtPoint& panelAdd1, const TArtPoint& panelAdd2) const;
};

}  // namespace qc
