// Tile sets, boards and the shared pictures of the data folder: the tile set
// "MahJongg" and the board "Purple" with the "Default" pictures every other
// set and board falls back to, all drawn here from one geometry
// (ArtGeometry.h), and the checks that the geometry keeps the rules the game
// relies on.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>


#include "content/builder/ArtParts.h"
#include "content/builder/Builder.h"
#include "content/builder/LayoutSource.h"

namespace qc {

namespace {

// Gives the right and bottom edges rather than the size, so a failure message can be compared
// directly with the limits that were broken.
std::string RectText(const TArtRect& r) {
  std::ostringstream s;
  s << '(' << r.L << ',' << r.T << ")-(" << r.R() << ',' << r.B() << ')';
  return s.str();
}

}  // namespace

// Every tile of every shipped layout lies inside the play area, and its
// miniature inside the preview.
void CheckLayouts(TBuildContext& ctx, const TTileArt& t, const TBoardArt& b) {
  // Takes every .lay file in the folder, so a new layout is checked as soon as it is added.
  // Positions are replayed twice per layout: once at full size in board pixels, once as the
  // miniature in preview pixels.
  for (const auto& e : std::filesystem::directory_iterator(ctx.SourceDir() / "layouts")) {
    if (e.path().extension() != ".lay") continue;
    std::ifstream in(e.path());
    const TLayoutSource L = ParseLayoutSource(in, e.path().filename().string());
    // The minima start far too high and the maxima far too low, so the first tile replaces them
    // all. The box keeps only its corner during the loop; its width and height are set afterwards
    // from right and bottom.
    TArtRect box{1 << 20, 1 << 20, 0, 0};
    int right = -(1 << 20), bottom = -(1 << 20);
    int mL = 1 << 20, mT = 1 << 20, mR = -(1 << 20), mB = -(1 << 20);
    for (const auto& p : L.Positions) {
      // Each layer shifts the tile by the layer offset, so a high stack can leave the area even
      // when its ground position fits.
      const int fx = b.Origin.X + p.X * t.StepX() + p.Layer * t.LayerDX();
      const int fy = b.Origin.Y + p.Y * t.StepY() + p.Layer * t.LayerDY();
      // The body frame holds the face, the sides and the shadow.
      box.L = std::min(box.L, fx + t.BodyOffsetX());
      box.T = std::min(box.T, fy + t.BodyOffsetY());
      right = std::max(right, fx + t.BodyOffsetX() + t.BodyW());
      bottom = std::max(bottom, fy + t.BodyOffsetY() + t.BodyH());
      // One position unit is half a miniature step here, halved before multiplying: with a step of
      // 14, X = 3 lies 21 pixels from the origin. Layers move right and up, hence the minus in the
      // next line.
      const int px = t.MiniOriginX + p.X * (t.MiniStepX / 2) + p.Layer * t.MiniLayerShift();
      const int py = t.MiniOriginY + p.Y * (t.MiniStepY / 2) - p.Layer * t.MiniLayerShift();
      mL = std::min(mL, px), mT = std::min(mT, py);
      mR = std::max(mR, px + t.MiniSpriteW()), mB = std::max(mB, py + t.MiniSpriteH());
    }
    // Without a tile the start values are still in place and the width would come out as -2097152,
    // so an empty layout is passed over without a failure.
    if (L.Positions.empty()) continue;
    box.W = right - box.L;
    box.H = bottom - box.T;
    // A diagnostic for tuning the geometry, written only when the environment variable is set; it
    // has no influence on the checks.
    if (std::getenv("QUILLORY_ART_PNG")) ctx.Note("layout \"" + L.Name + "\" covers " + RectText(box));
    const std::string name = "layout \"" + L.Name + "\"";
    if (!b.Clip.Contains(box)) ctx.Fail(name + ": tiles " + RectText(box) + " leave the clip rectangle " + RectText(b.Clip));
    if (!b.Area.Contains(box)) ctx.Fail(name + ": tiles " + RectText(box) + " leave the board area " + RectText(b.Area));
    // Right and bottom are one past the last pixel, so a miniature that ends exactly at the
    // preview's width or height still fits.
    if (mL < 0 || mT < 0 || mR > t.PreviewW || mB > t.PreviewH)
      ctx.Fail(name + ": its miniature leaves the " + std::to_string(t.PreviewW) + " x " + std::to_string(t.PreviewH) +
               " preview");
  }
}

// Reports each broken rule through ctx.Fail and carries on, so one run can list several problems.
// The banner rectangles must be measured before the call, because the sheet and placement checks
// read them.
void CheckBoard(TBuildContext& ctx, const TTileArt& t, const TBoardArt& b) {
  const std::string who = "board Purple, language " + std::to_string(b.Language) + ": ";
  auto fail = [&](const std::string& s) { ctx.Fail(who + s); };
  const TArtRect screen{0, 0, ScreenW, ScreenH};
  const TArtRect textSheet{0, 0, b.TextSheetW, b.TextSheetH};
  const TArtRect buttonSheet{0, 0, b.ButtonSheetW(), b.ButtonSheetH()};
  if (!screen.Contains(b.Clip) || !screen.Contains(b.Area)) fail("the play area leaves the screen");
  if (b.Area.L != 0 || b.Area.T != 0) fail("the board area must start at the screen's top-left corner");
  // Text sheet: every rectangle inside; the popup in bytes.
  for (int i = 0; i < 12; ++i)
    if (!textSheet.Contains(b.Glyph(i))) fail("glyph " + std::to_string(i) + " lies outside the text sheet");
  const TBanner* banners[] = {&b.Paused, &b.Won, &b.Lost, &b.NewHigh, &b.GameOver, &b.PauseHint};
  for (const TBanner* x : banners)
    if (!textSheet.Contains(x->Rect)) fail("banner \"" + x->Text + "\" lies outside the text sheet");
  if (!textSheet.Contains(b.Emblem) || !textSheet.Contains(b.Popup)) fail("the emblem or the popup lies outside the text sheet");
  // The edges count, not the size: a popup 60 wide at left 200 ends at 260 and fails, although 60
  // itself would fit in a byte.
  if (b.Popup.R() > 255 || b.Popup.B() > 255) fail("the popup's rectangle does not fit in bytes");
  // Starting j after i compares each pair once and never a banner with itself: 15 comparisons for
  // the six banners.
  for (std::size_t i = 0; i < std::size(banners); ++i)
    for (std::size_t j = i + 1; j < std::size(banners); ++j)
      if (banners[i]->Rect.Meets(banners[j]->Rect)) fail("banners \"" + banners[i]->Text + "\" and \"" + banners[j]->Text + "\" overlap");
  // Where the banners are shown: centred on the screen, the pair side by side.
  auto pair = [&](const TArtRect& a, const TArtRect& c, const std::string& what) {
    const int w = a.W + c.W;
    // The two parts are centred as one block, as tall as the taller part. With parts 100 and 200
    // wide on a screen 800 wide, the block starts at (800 - 300) / 2 = 250.
    const TArtRect shown{(ScreenW - w) / 2, (ScreenH - std::max(a.H, c.H)) / 2, w, std::max(a.H, c.H)};
    if (!b.Clip.Contains(shown)) fail(what + " " + RectText(shown) + " leaves the play area");
  };
  pair(b.Emblem, b.Paused.Rect, "the pause banner");
  pair(b.Emblem, b.Won.Rect, "the won banner");
  pair(b.Emblem, b.Lost.Rect, "the lost banner");
  // Checks a horizontally centred message at height y and hands back its rectangle, which the
  // stacking checks further down need.
  auto below = [&](const TArtRect& m, int y, const std::string& what) {
    const TArtRect shown{(ScreenW - m.W) / 2, y, m.W, m.H};
    if (!b.Clip.Contains(shown)) fail(what + " " + RectText(shown) + " leaves the play area");
    return shown;
  };
  // Each message is centred vertically, then pushed down by a multiple of a banner's height. With
  // a screen 600 high and all heights 40, this one starts at 280 + 80 = 360 and the game-over
  // banner at 280 + 200 = 480.
  const TArtRect hint = below(b.PauseHint.Rect, (ScreenH - b.PauseHint.Rect.H) / 2 + 2 * b.Paused.Rect.H, "the pause message");
  const TArtRect high = below(b.NewHigh.Rect, (ScreenH - b.NewHigh.Rect.H) / 2 + 2 * b.Won.Rect.H, "the new-high message");
  const TArtRect over = below(b.GameOver.Rect, (ScreenH - b.GameOver.Rect.H) / 2 + 5 * b.GameOver.Rect.H, "the game-over banner");
  // The lower edge of a centred row BannerH high: 320 for a height of 40 on a screen 600 high. A
  // message may start exactly there.
  const int pairBottom = (ScreenH + b.BannerH) / 2;
  if (hint.T < pairBottom || high.T < pairBottom) fail("a message overlaps the banner pair");
  if (over.T < std::max(hint.B(), high.B())) fail("the game-over banner overlaps the messages");
  // Button sheet.
  for (int k = 0; k < 5; ++k)
    if (!buttonSheet.Contains({0, k * b.ButtonH, 3 * b.ButtonW, b.ButtonH})) fail("button " + std::to_string(k + 1) + " lies outside the button sheet");
  // The icons form one column of nine rows, while the time bar's strip is three segments side by
  // side; both must also stay clear of the block of five button rows, three pictures each.
  const TArtRect icons{b.IconStripRow0().L, b.IconStripRow0().T, b.IconW, 9 * b.IconH};
  const TArtRect bar{b.TimeBarStrip().X, b.TimeBarStrip().Y, 3 * b.TimeBarSegW, b.TimeBarH};
  if (!buttonSheet.Contains(icons)) fail("the icon strip lies outside the button sheet");
  if (!buttonSheet.Contains(bar)) fail("the time-bar strip lies outside the button sheet");
  if (icons.Meets(bar) || icons.Meets({0, 0, 3 * b.ButtonW, 5 * b.ButtonH}) || bar.Meets({0, 0, 3 * b.ButtonW, 5 * b.ButtonH}))
    fail("the strips of the button sheet overlap");
  // Status elements: on the screen, clear of the play area and of each other.
  std::vector<std::pair<std::string, TArtRect>> status;
  // The order of this list matters: the four value backgrounds must stay at indexes 0 to 3 and the
  // two face panels must stay last, because later checks find them by position.
  status.push_back({"score", b.Back(b.ScorePos)});
  status.push_back({"moves", b.Back(b.MovesPos)});
  status.push_back({"tiles left", b.Back(b.TilesLeftPos)});
  status.push_back({"clock", b.Back(b.ClockPos)});
  for (int k = 0; k < 5; ++k) status.push_back({"button " + std::to_string(k + 1), b.ButtonRect(k)});
  for (int i = 0; i < 3; ++i) {
    status.push_back({"hint icon", {b.HintIconPos[static_cast<std::size_t>(i)].X, b.HintIconPos[static_cast<std::size_t>(i)].Y, b.IconW, b.IconH}});
    status.push_back({"shuffle icon", {b.ShuffleIconPos[static_cast<std::size_t>(i)].X, b.ShuffleIconPos[static_cast<std::size_t>(i)].Y, b.IconW, b.IconH}});
  }
  status.push_back({"mode icon", {b.ModeIconPos.X, b.ModeIconPos.Y, b.IconW, b.IconH}});
  // The first panel is entered with its whole body frame, the second with its face only. The
  // second panel's body is therefore tested separately against the overlay below.
  status.push_back({"face panel 1", {b.Panel1.X + t.BodyOffsetX(), b.Panel1.Y + t.BodyOffsetY(), t.BodyW(), t.BodyH()}});
  status.push_back({"face panel 2 face", {b.Panel2.X, b.Panel2.Y, t.FaceW, t.FaceH}});
  // The overlay, copied over the board after the panels' empty tiles, must
  // leave them alone; buttons are drawn after it.
  const TArtRect overlay{0, 0, b.SideW, b.OverlayH};
  // The last two entries are the face panels, so a new status element has to be added before them.
  if (overlay.Meets(status[status.size() - 2].second) || overlay.Meets(status.back().second) ||
      overlay.Meets({b.Panel2.X + t.BodyOffsetX(), b.Panel2.Y + t.BodyOffsetY(), t.BodyW(), t.BodyH()}))
    fail("the language overlay covers a face panel");
  // The last label needs 14 pixels below its top; an overlay ending higher would cut it off.
  if (overlay.B() < b.IconLabelY[2] + 14) fail("the language overlay ends above its last label");
  // The rules are applied to every element, then each pair is compared once. An element may end
  // exactly at SideW.
  for (std::size_t i = 0; i < status.size(); ++i) {
    const auto& [name, r] = status[i];
    if (!screen.Contains(r)) fail(name + " " + RectText(r) + " leaves the screen");
    if (r.Meets(b.Clip)) fail(name + " " + RectText(r) + " lies in the play area");
    if (r.R() > b.SideW) fail(name + " " + RectText(r) + " leaves the status column");
    for (std::size_t j = i + 1; j < status.size(); ++j)
      if (r.Meets(status[j].second)) fail(name + " and " + status[j].first + " overlap");
  }
  // The time bar shares the clock's place (a game shows one of the two).
  const TArtRect timeBar{b.TimeBarPos.X, b.TimeBarPos.Y, b.TimeBarSegW, b.TimeBarH};
  if (!screen.Contains(timeBar) || timeBar.Meets(b.Clip)) fail("the time bar lies in the play area");
  // The widest number and clock fit their backgrounds.
  const int number = 5 * (b.GlyphW + b.DigitSpacing) + b.SepW + 2 * b.SeparatorSpacing;
  const int clock = 4 * (b.GlyphW + b.DigitSpacing) + b.ColonW + 2 * b.ColonSpacing;
  if (b.ScorePos.X + number > b.Back(b.ScorePos).R() || b.ClockPos.X + clock > b.Back(b.ClockPos).R() ||
      b.GlyphH > b.BackH - 2)
    fail("the widest number or clock does not fit its background");
  // The values' backgrounds lie on their card, so erasing never shows a seam.
  for (int i = 0; i < 4; ++i)
    if (!b.ValueCard.Contains(status[static_cast<std::size_t>(i)].second)) fail(status[static_cast<std::size_t>(i)].first + " leaves its card");
}

namespace {

// The numbers of the configuration files stay within the fields' ranges.
void CheckRanges(TBuildContext& ctx, const std::string& file, const std::vector<std::string>& lines,
                 const std::vector<std::pair<int, std::pair<int, int>>>& ranges) {
  // The line numbers are zero-based indexes into lines. An index past the end throws from at(),
  // outside the try block, and so ends the check instead of being reported as a failure.
  for (const auto& [line, range] : ranges) {
    const std::string& s = lines.at(static_cast<std::size_t>(line));
    int v = 0;
    try {
      v = std::stoi(s);
    } catch (...) {
      ctx.Fail(file + ": line " + std::to_string(line) + " is not a number");
      continue;
    }
    // Both limits are allowed values, so 255 passes a range of 0 to 255 and 256 fails.
    if (v < range.first || v > range.second) ctx.Fail(file + ": line " + std::to_string(line) + " is out of range");
  }
}

}  // namespace

namespace {
void BuildAllPictures(TBuildContext& ctx) {
  const TTileArt tiles;
  // The tile set comes first because both boards are drawn with its art.
  const TTileSetArt art = BuildTileSetArt(ctx, tiles);
  {
    std::vector<std::pair<int, std::pair<int, int>>> r;
    // Pairs of line index and permitted range: signed bytes here, then signed and unsigned 16-bit
    // values. Lines not named in these lists are not checked.
    for (int l : {1, 2, 4, 5, 7, 8, 10, 11, 16, 17, 19, 20, 26, 27, 30, 31, 32, 33, 34, 35, 36, 37, 39, 40})
      r.push_back({l, {-128, 127}});
    for (int l : {24, 25, 28, 29, 42, 43}) r.push_back({l, {-32768, 32767}});
    for (int l : {45, 46, 47, 48}) r.push_back({l, {0, 65535}});
    CheckRanges(ctx, "TileSets\\MahJongg.crd", tiles.ConfigLines({0, 0}), r);
  }
  for (int lang = 0; lang < 2; ++lang) {
    TBoardArt board;
    board.Language = lang;
    // Has to follow the choice of language and precede CheckBoard, which tests the banner
    // rectangles.
    MeasureBanners(board);
    CheckBoard(ctx, tiles, board);
    // The layouts are tested once, against the board of language 0, so a bad layout is not
    // reported twice.
    if (lang == 0) CheckLayouts(ctx, tiles, board);
    std::vector<std::pair<int, std::pair<int, int>>> r;
    for (int l = 1; l <= 186; ++l) {
      // These 16 lines are left out of the range check, which leaves 170 of the 186.
      if (l == 5 || l == 6 || l == 7 || l == 10 || l == 19 || l == 25 || l == 74 || l == 87 || l == 96 || l == 113 ||
          l == 146 || l == 149 || l == 158 || l == 161 || l == 166 || l == 183)
        continue;
      std::pair<int, int> range{-32768, 32767};
      if (l <= 4 || (l >= 26 && l <= 73)) range = {0, 65535};
      if ((l >= 11 && l <= 14) || l == 24) range = {0, 255};
      r.push_back({l, range});
    }
    CheckRanges(ctx, "Boards\\Purple.cr" + std::to_string(lang), board.ConfigLines({0, 0}, {0, 0}), r);
    BuildBoardArt(ctx, tiles, board, art);
  }
}
}  // namespace

void BuildPictures(TBuildContext& ctx) {
  // The work sits in its own function so that its tile art and boards are destroyed on return,
  // before the caches are released.
  BuildAllPictures(ctx);
  // Give back the font caches of cairo and fontconfig (the builder runs
  // under the leak checker in the sanitizer builds).
  ReleaseArtCaches();
}

}  // namespace qc
