/*
 * Arranges the banners on the text sheet and turns the measures of tiles and board into lines of
 * configuration text. A value is identified by its line index alone, and the lines beginning with
 * a semicolon are notes that keep their place in the count. The banners' widths must be set before
 * PlaceBanners, which completes their rectangles and derives the sheet's size.
 * TBoardArt::ConfigLines then writes out those rectangles, so calling it earlier would give stale
 * positions.
 */
#include "content/builder/ArtGeometry.h"

#include <algorithm>

namespace qc {

namespace {
std::string S(int v) { return std::to_string(v); }
}  // namespace

std::vector<std::string> TTileArt::ConfigLines(const TArtPoint& originAdd) const {
  std::vector<std::string> l(49);
  l[0] = "; tile set MahJongg: two values not used";
  l[1] = S(1);
  l[2] = S(0);
  l[3] = "; hit rectangle width, height";
  l[4] = S(HitW()), l[5] = S(HitH());
  l[6] = "; face cell width, height";
  l[7] = S(FaceW), l[8] = S(FaceH);
  l[9] = "; shift per layer x, y";
  l[10] = S(LayerDX()), l[11] = S(LayerDY());
  l[12] = "; -", l[13] = "; -", l[14] = "; -";
  l[15] = "; hit rectangle offset x, y";
  l[16] = S(HitOffsetX), l[17] = S(HitOffsetY);
  l[18] = "; body offset x, y";
  l[19] = S(BodyOffsetX()), l[20] = S(BodyOffsetY());
  l[21] = "; not used";
  l[22] = S(0);
  l[23] = "; miniature sprite x, y, width, height; three values not used";
  l[24] = S(MiniSpriteX), l[25] = S(MiniSpriteY()), l[26] = S(MiniSpriteW()), l[27] = S(MiniSpriteH());
  l[28] = S(0), l[29] = S(0), l[30] = S(0);
  l[31] = S(MiniLayerShift());
  l[32] = S(MiniStepX), l[33] = S(MiniStepY);
  l[34] = S(MiniTopOffsetX()), l[35] = S(MiniTopOffsetY);
  l[36] = S(MiniTopSrcLeft()), l[37] = S(MiniTopSrcBottom());
  l[38] = "; miniature origin x, y";
  l[39] = S(MiniOriginX), l[40] = S(MiniOriginY);
  l[41] = "; added to the board's origin x, y";
  l[42] = S(originAdd.X), l[43] = S(originAdd.Y);
  l[44] = "; added to the face panels 1 x, y and 2 x, y";
  l[45] = S(0), l[46] = S(0), l[47] = S(0), l[48] = S(0);
  return l;
}

// Keeps the width of each banner and sets its position and height. Running it again with the same
// widths gives the same layout.
void TBoardArt::PlaceBanners() {
  // Banners below the popup and glyph row, each on its own rows.
  Emblem = {0, 32, BannerH, BannerH};
  int y = 32;
  Paused.Rect = {BannerH + 4, y, Paused.Rect.W, BannerH};
  y += BannerH + 4;
  Won.Rect = {0, y, Won.Rect.W, BannerH};
  Lost.Rect = {Won.Rect.W + 4, y, Lost.Rect.W, BannerH};
  // Lost stands beside Won if it fits, otherwise it gets a row of its own. Were the limit 512, two
  // plates of 240 would end at 484 and share the row, while two of 260 would end at 524 and be
  // split.
  if (Lost.Rect.R() > MaxTextSheetW) {
    y += BannerH + 4;
    Lost.Rect = {0, y, Lost.Rect.W, BannerH};
  }
  y += BannerH + 4;
  NewHigh.Rect = {0, y, NewHigh.Rect.W, LineH};
  y += LineH + 4;
  GameOver.Rect = {0, y, GameOver.Rect.W, LineH};
  y += LineH + 4;
  PauseHint.Rect = {0, y, PauseHint.Rect.W, HintH};
  y += HintH;
  // The last row has no gap after it, so y is the exact height. With BannerH 64, LineH 40, HintH
  // 30 and Lost beside Won: 32 + 68 + 68 + 44 + 44 + 30 = 286.
  TextSheetH = y;
  // As wide as its widest row, no wider.
  int w = std::max({Popup.R(), Glyph(11).R(), Paused.Rect.R(), Won.Rect.R(), Lost.Rect.R(), NewHigh.Rect.R(),
                    GameOver.Rect.R(), PauseHint.Rect.R()});
  TextSheetW = w;
}

std::vector<std::string> TBoardArt::ConfigLines(const TArtPoint& p1, const TArtPoint& p2) const {
  // Every line starts as a placeholder, so indices that get no value, such as 5, 6 and 19, still
  // hold their place.
  std::vector<std::string> l(187, "; -");
  auto put = [&](int line, int v) { l[static_cast<std::size_t>(line)] = S(v); };
  auto ltrb = [&](int line, const TArtRect& r) {
    put(line, r.L), put(line + 1, r.T), put(line + 2, r.R()), put(line + 3, r.B());
  };
  auto ltwh = [&](int line, const TArtRect& r) {
    put(line, r.L), put(line + 1, r.T), put(line + 2, r.W), put(line + 3, r.H);
  };
  auto xy = [&](int line, const TArtPoint& p) { put(line, p.X), put(line + 1, p.Y); };
  l[0] = "; board Purple, language " + S(Language) + ": face panels 1 and 2";
  // p1 and p2 are taken off the panels' positions, so a caller can allow for an amount that is
  // added again later.
  xy(1, {Panel1.X - p1.X, Panel1.Y - p1.Y});
  xy(3, {Panel2.X - p2.X, Panel2.Y - p2.Y});
  l[7] = "; origin x, y";
  xy(8, Origin);
  l[10] = "; bonus popup, clip rectangle, board area, dim alpha";
  ltrb(11, Popup);
  ltrb(15, Clip);
  ltrb(20, Area);
  put(24, DimAlpha);
  l[25] = "; glyphs 0..9, separator, colon (left, top, width, height)";
  // Four lines for each of the 12 cells: the colon, cell 11, starts at 26 + 44 = 70 and ends at
  // 73, just before the next note.
  for (int i = 0; i < 12; ++i) ltwh(26 + 4 * i, Glyph(i));
  l[74] = "; won, lost, new high score";
  ltwh(75, Won.Rect);
  ltwh(79, Lost.Rect);
  ltwh(83, NewHigh.Rect);
  l[87] = "; score, moves, tiles left, clock";
  xy(88, ScorePos), xy(90, MovesPos), xy(92, TilesLeftPos), xy(94, ClockPos);
  l[96] = "; their backgrounds";
  ltwh(97, Back(ScorePos)), ltwh(101, Back(MovesPos)), ltwh(105, Back(TilesLeftPos)), ltwh(109, Back(ClockPos));
  l[113] = "; buttons 1..5 (left, top, right, bottom, inclusive)";
  for (int k = 0; k < 5; ++k) {
    const TArtRect r = ButtonRect(k);
    // One less in width and height makes the right and bottom edges the last pixels inside: a
    // button at 10 that is 100 wide is written as 10 to 109.
    ltrb(114 + 4 * k, {r.L, r.T, r.W - 1, r.H - 1});
  }
  for (int i = 0; i < 3; ++i) xy(134 + 2 * i, ShuffleIconPos[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 3; ++i) xy(140 + 2 * i, HintIconPos[static_cast<std::size_t>(i)]);
  l[146] = "; mode icon";
  xy(147, ModeIconPos);
  l[149] = "; button strip x, y, width, height; icon strip";
  put(150, 0), put(151, 0), put(152, ButtonW), put(153, ButtonH);
  // Only the first icon row is written. BuildBoardArt draws the others below it at steps of IconH,
  // so row r starts r * IconH further down.
  ltwh(154, IconStripRow0());
  l[158] = "; time bar";
  xy(159, TimeBarPos);
  l[161] = "; time bar strip x, y, segment width, height";
  put(162, TimeBarStrip().X), put(163, TimeBarStrip().Y), put(164, TimeBarSegW), put(165, TimeBarH);
  l[166] = "; banners: emblem, paused, pause hint, game-over banner";
  ltwh(167, Emblem);
  ltwh(171, Paused.Rect);
  ltwh(175, PauseHint.Rect);
  ltwh(179, GameOver.Rect);
  l[183] = "; spacing after a digit, the separator, the colon";
  put(184, DigitSpacing), put(185, SeparatorSpacing), put(186, ColonSpacing);
  return l;
}

}  // namespace qc
