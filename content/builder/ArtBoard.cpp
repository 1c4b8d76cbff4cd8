// The board "Purple": background, language overlay, text sheet, button
// sheet, and the menus' previews.
#include <cmath>
#include <cstdlib>
#include <string>

#include "content/builder/ArtParts.h"

namespace qc {

namespace {

// One language's strings. TextsOf fills it by position, and nearly all members have the same type,
// so a new or moved member must change place in both initialisers too: a swap still compiles and
// merely shows the wrong word. Buttons[k] belongs to ButtonRect(k) and to row k of the button
// sheet.
struct TTexts {
  const char *Title, *Score, *Tiles, *Moves, *Time, *Hints, *Shuffles, *Mode;
  const char* Buttons[5];
  const char *Paused, *Won, *Lost, *NewHigh, *PauseHint, *GameOver, *Bonus;
  // Between thousands: 1,000 in English, 1.000 in German.
  const char* ThousandsSeparator;
};

// Only 1 selects German; every other number falls back to English. The tables are static, so the
// reference and the literals behind it stay valid for the whole run.
const TTexts& TextsOf(int lang) {
  static const TTexts en{"Quillory", "Score", "Tiles", "Moves", "Time", "Hints", "Shuffles", "Mode",
                         {"Shuffle", "Hint", "Undo", "Pause", "Menu"},
                         "Game paused", "You won!", "Game lost", "New high score!", "Press P to continue",
                         "Click to open the menu", "Bonus!", ","};
  static const TTexts de{"Quillory", "Punkte", "Steine", "Züge", "Zeit", "Tipps", "Mischen", "Modus",
                         {"Mischen", "Tipp", "Zurück", "Pause", "Menü"},
                         "Spiel pausiert", "Gewonnen!", "Verloren", "Neuer Rekord!", "Weiter mit der Taste P",
                         "Klicken öffnet das Menü", "Bonus!", "."};
  return lang == 1 ? de : en;
}

constexpr std::uint32_t SideBase = 0x221832, CardFill = 0x31234A, CardRim = 0x4E3A6E, LabelInk = 0xC9B8E6;
constexpr std::uint32_t Gold = 0xF0C860, ValueInk = 0xFFF4D6;

// fill_preserve keeps the path, so the rim is stroked on exactly the outline that was filled; a
// plain fill would clear it and leave nothing to stroke.
void Card(cairo_t* cr, const TArtRect& r) {
  SetRgb(cr, CardFill);
  RoundedRect(cr, r.L, r.T, r.W, r.H, 6);
  cairo_fill_preserve(cr);
  SetRgb(cr, CardRim);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

// The play screen without texts.
void DrawBackground(cairo_t* cr, const TBoardArt& b) {
  // The play area: a calm purple, lighter in the middle, with a faint
  // pattern of wave scales.
  cairo_pattern_t* p = cairo_pattern_create_radial(460, 300, 40, 460, 300, 520);
  // Beyond the outer radius of 520 cairo repeats the last stop, so the far corners get the dark
  // colour too: the top left one is about 549 away from the centre.
  cairo_pattern_add_color_stop_rgb(p, 0, 0x5A / 255.0, 0x36 / 255.0, 0x7E / 255.0);
  cairo_pattern_add_color_stop_rgb(p, 1, 0x24 / 255.0, 0x12 / 255.0, 0x38 / 255.0);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  SetRgb(cr, 0xFFFFFF, 0.035);
  cairo_set_line_width(cr, 1.2);
  for (int row = 0; row < 32; ++row)
    for (int col = 0; col < 24; ++col) {
      // Odd rows are shifted by half the column distance of 40, which makes the scales interlock.
      // The radii are 6.5, 13 and 19.5, so the largest arc just about fills the half distance of
      // 20.
      const double cx = col * 40 + (row % 2) * 20, cy = row * 20;
      for (int k = 1; k <= 3; ++k) {
        // From pi to 2 pi is the upper half of the circle, as y grows downwards. Each arc is
        // stroked by itself, because a second arc added to the same path would be joined to the
        // first by a straight line.
        cairo_arc(cr, cx, cy, k * 6.5, M_PI, 2 * M_PI);
        cairo_stroke(cr);
      }
    }
  // The status column.
  SetRgb(cr, SideBase);
  // Painted after the scales, so the pattern does not show through the column. The shadow then
  // falls on the two pixels right of the column, and the gold line takes the column's own last
  // pixel.
  cairo_rectangle(cr, 0, 0, b.SideW, ScreenH);
  cairo_fill(cr);
  SetRgb(cr, 0x000000, 0.35);
  cairo_rectangle(cr, b.SideW, 0, 2, ScreenH);
  cairo_fill(cr);
  SetRgb(cr, Gold, 0.5);
  cairo_rectangle(cr, b.SideW - 1, 0, 1, ScreenH);
  cairo_fill(cr);
  Card(cr, b.ValueCard);
  Card(cr, b.IconCard);
  Card(cr, b.PanelCard);
}

// x is the left edge of the text, but CentredText wants the middle. The text is therefore measured
// first, with the same font and size as it is drawn, and half its width is added; a different size
// in one of the two calls would shift the label.
void Label(cairo_t* cr, const std::string& s, double x, double y) {
  SetRgb(cr, LabelInk);
  double w, h;
  TextInk(cr, FontSans, true, 10.5, s, w, h);
  CentredText(cr, FontSans, true, 10.5, s, x + w / 2, y + 6);
}

// Draws only what depends on the language. BuildBoardArt calls it on the overlay and never on the
// background, which is therefore the same for all languages. The order of names must follow that
// of LabelY.
void DrawLabels(cairo_t* cr, const TBoardArt& b, const TTexts& t) {
  SetRgb(cr, Gold);
  CentredText(cr, FontSerif, true, 15, t.Title, b.SideW / 2.0, 16);
  const char* names[4] = {t.Score, t.Tiles, t.Moves, t.Time};
  for (int i = 0; i < 4; ++i) Label(cr, names[i], 12, b.LabelY[static_cast<std::size_t>(i)]);
  Label(cr, t.Hints, 12, b.IconLabelY[0]);
  Label(cr, t.Shuffles, 12, b.IconLabelY[1]);
  Label(cr, t.Mode, 12, b.IconLabelY[2] + 3);
}

// A plate with a text, for the banners.
void Plate(cairo_t* cr, const TArtRect& r, const std::string& text, double size, bool roundLeft) {
  SetRgb(cr, 0x000000, 0.35);
  RoundedRect(cr, r.L + 2, r.T + 4, r.W - 4, r.H - 6, 10);
  cairo_fill(cr);
  // The gradient is given in sheet coordinates, not relative to the plate, so it has to start at
  // r.T and end at r.B() to run through its colours once over this plate.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, r.T, 0, r.B());
  cairo_pattern_add_color_stop_rgba(p, 0, 0x4A / 255.0, 0x2A / 255.0, 0x6C / 255.0, 0.96);
  cairo_pattern_add_color_stop_rgba(p, 1, 0x24 / 255.0, 0x12 / 255.0, 0x3A / 255.0, 0.96);
  cairo_set_source(cr, p);
  RoundedRect(cr, r.L + (roundLeft ? 1 : -12), r.T + 1, r.W - 2 + (roundLeft ? 0 : 12), r.H - 5, 10);
  cairo_fill_preserve(cr);
  // The context holds its own reference to the pattern, so it can be released here although it is
  // still the current source.
  cairo_pattern_destroy(p);
  SetRgb(cr, Gold);
  cairo_set_line_width(cr, 2.0);
  cairo_stroke(cr);
  cairo_reset_clip(cr);
  SetRgb(cr, ValueInk);
  // The body ends 4 pixels above the bottom of the rectangle, where the shadow shows. The text is
  // centred in the height without these 4, or it would look too low on the plate.
  CentredText(cr, FontSerif, true, size, text, r.L + r.W / 2.0, r.T + (r.H - 4) / 2.0);
}

// Three passes, each over the one before: the dark one with the extra width of 2.6, a half
// transparent shadow moved 1.5 right and 2 down, and the coloured text. The colour must come last,
// or the dark passes would cover it.
void Line(cairo_t* cr, const TArtRect& r, const std::string& text, double size, std::uint32_t colour) {
  SetRgb(cr, 0x120818, 0.85);
  CentredText(cr, FontSerif, true, size, text, r.L + r.W / 2.0, r.T + r.H / 2.0, 2.6);
  SetRgb(cr, 0x000000, 0.5);
  CentredText(cr, FontSerif, true, size, text, r.L + r.W / 2.0 + 1.5, r.T + r.H / 2.0 + 2);
  SetRgb(cr, colour);
  CentredText(cr, FontSerif, true, size, text, r.L + r.W / 2.0, r.T + r.H / 2.0);
}

// Draws every sprite into the rectangle that the layout gave it. MeasureBanners must have run
// before, since the banners' texts, sizes and rectangles, and the size of the sheet itself, come
// from there.
void DrawTextSheet(cairo_t* cr, const TBoardArt& b, const TTexts& t) {
  // The bonus popup.
  Line(cr, b.Popup, t.Bonus, 20, 0xFFD84A);
  // Glyphs: light digits with a dark outline, centred in their cells.
  for (int i = 0; i < 12; ++i) {
    const TArtRect r = b.Glyph(i);
    // Cells 0 to 9 hold the digits, 10 the separator and 11 the colon, the same order in which
    // TBoardArt::ConfigLines writes the cells. Cell 7 gives '0' + 7, the digit 7.
    const std::string s = i < 10 ? std::string(1, static_cast<char>('0' + i)) : i == 10 ? t.ThousandsSeparator : ":";
    SetRgb(cr, 0x000000, 0.6);
    double w, h;
    TextInk(cr, FontSans, true, 19, s, w, h);
    // The separator has to sit low like a comma, so its lower edge is put 4 above the bottom of
    // the cell. In a cell 24 high, a comma of height 5 gets its middle at 17.5 instead of 12.
    const double cy = i == 10 ? r.T + r.H - 4 - h / 2 : r.T + r.H / 2.0;
    CentredText(cr, FontSans, true, 19, s, r.L + r.W / 2.0 + 1, cy + 1, 1.6);
    SetRgb(cr, ValueInk);
    CentredText(cr, FontSans, true, 19, s, r.L + r.W / 2.0, cy);
  }
  // The emblem: a red medallion with the sparrow's character.
  {
    const TArtRect& e = b.Emblem;
    // Centre and radius leave room below for the shadow. With a height of 64 the radius is 29 and
    // the centre at 30, so the disc ends at 59 and its shadow, 3 lower, at 62.
    const double cx = e.L + e.W / 2.0, cy = e.T + (e.H - 4) / 2.0, r = (e.H - 6) / 2.0;
    SetRgb(cr, 0x000000, 0.35);
    cairo_arc(cr, cx + 1, cy + 3, r, 0, 2 * M_PI);
    cairo_fill(cr);
    SetRgb(cr, 0xB8262C);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill_preserve(cr);
    SetRgb(cr, Gold);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    SetRgb(cr, 0xFFF4D6);
    CentredText(cr, FontCjk, false, 30, "雀", cx, cy, 1.0);
  }
  // Text and size are those that MeasureBanners stored, so what is drawn is what the rectangle's
  // width was measured for. Other values here could run past the plate.
  Plate(cr, b.Paused.Rect, b.Paused.Text, b.Paused.Size, true);
  Plate(cr, b.Won.Rect, b.Won.Text, b.Won.Size, true);
  Plate(cr, b.Lost.Rect, b.Lost.Text, b.Lost.Size, true);
  Line(cr, b.NewHigh.Rect, b.NewHigh.Text, b.NewHigh.Size, 0xFFD84A);
  Line(cr, b.GameOver.Rect, b.GameOver.Text, b.GameOver.Size, 0xFFF4D6);
  Line(cr, b.PauseHint.Rect, b.PauseHint.Text, b.PauseHint.Size, 0xE8DCFF);
}

// A button in look c (0 normal, 1 hovered, 2 pressed) at (x, y).
void Button(cairo_t* cr, double x, double y, double w, double h, const std::string& text, int c) {
  // A pressed button moves its body and its text down by one pixel while the shadow stays, which
  // makes it look pushed in.
  const double press = c == 2 ? 1 : 0;
  SetRgb(cr, 0x000000, 0.4);
  RoundedRect(cr, x + 1, y + 2, w - 2, h - 2, 7);
  cairo_fill(cr);
  const std::uint32_t top = c == 0 ? 0x5C4286 : c == 1 ? 0x7A58B0 : 0x3E2A60;
  const std::uint32_t bot = c == 0 ? 0x3A2858 : c == 1 ? 0x4E3676 : 0x2E1E48;
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
  // Splits 0xRRGGBB into the fractions cairo expects: 0x5C4286 gives 92, 66 and 134, each divided
  // by 255.
  cairo_pattern_add_color_stop_rgb(p, 0, ((top >> 16) & 255) / 255.0, ((top >> 8) & 255) / 255.0, (top & 255) / 255.0);
  cairo_pattern_add_color_stop_rgb(p, 1, ((bot >> 16) & 255) / 255.0, ((bot >> 8) & 255) / 255.0, (bot & 255) / 255.0);
  cairo_set_source(cr, p);
  RoundedRect(cr, x + 1, y + 1 + press, w - 2, h - 3, 7);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  SetRgb(cr, c == 1 ? 0xFFD870 : 0xB89A5A);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  SetRgb(cr, c == 1 ? 0xFFFFFF : 0xF2E8FF);
  CentredText(cr, FontSans, true, 12, text, x + w / 2, y + (h - 2) / 2.0 + press);
}

// Icon row r: 0 available, 1 used up, 2 unlimited, 3..5 mode levels 0..2,
// 6..8 the same under the sum-of-ten rule.
void Icon(cairo_t* cr, double x, double y, double w, double h, int r) {
  const double cx = x + w / 2, cy = y + h / 2, rad = h / 2 - 2;
  if (r <= 2) {
    if (r == 1) {
      SetRgb(cr, 0x6E5C88);
      cairo_set_line_width(cr, 1.5);
      cairo_arc(cr, cx, cy, rad - 1, 0, 2 * M_PI);
      cairo_stroke(cr);
      return;
    }
    // The inner circle lies 3 pixels up and left of the centre, so the bright spot is off centre
    // and the coin looks round.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 3, cy - 3, 1, cx, cy, rad);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.96, 0.75);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.85, 0.6, 0.12);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, rad, 0, 2 * M_PI);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetRgb(cr, 0x6A4A08);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    if (r == 2) {
      SetRgb(cr, 0x3A2400);
      CentredText(cr, FontSans, true, 13, "∞", cx, cy);
    }
    return;
  }
  const bool ten = r >= 6;
  // Rows 3 to 8 are two groups of three. Row 7, for example, is a sum-of-ten icon with level (7 -
  // 3) % 3 = 1, and so has two dots.
  const int level = (r - 3) % 3;
  SetRgb(cr, ten ? 0x2F7A5A : 0x5A4A9A);
  RoundedRect(cr, x + 1, y + 1, w - 2, h - 2, 4);
  cairo_fill_preserve(cr);
  SetRgb(cr, Gold);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  if (ten) {
    SetRgb(cr, 0xFFFFFF);
    CentredText(cr, FontSans, true, 9, "10", cx, y + 7.5);
  }
  SetRgb(cr, 0xFFE070);
  for (int i = 0; i <= level; ++i) {
    // Spreads level + 1 dots evenly about the centre: level 1 gives offsets of -3.25 and 3.25,
    // level 2 gives -6.5, 0 and 6.5. In the sum-of-ten icons they move down to make room for the
    // number.
    const double px = cx + (i - level / 2.0) * 6.5;
    cairo_arc(cr, px, ten ? y + 15.5 : cy, 2.4, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

}  // namespace

// Sets the banners' texts, sizes and widths for b.Language and then lays out the sheet. It has to
// run before BuildBoardArt, which creates the text sheet with the resulting size.
void MeasureBanners(TBoardArt& b) {
  const TTexts& t = TextsOf(b.Language);
  // Cairo needs a context to measure text, but nothing is drawn, so one pixel is enough.
  TArtImage scratch(1, 1);
  cairo_t* cr = scratch.Context();
  auto fit = [&](TBanner& banner, const char* text, double size, int pad) {
    banner.Text = text;
    banner.Size = size;
    double w, h;
    TextInk(cr, FontSerif, true, size, text, w, h);
    // Rounded up so that the ink is not cut, with the padding on both sides: ink 180.3 wide with a
    // pad of 26 gives 181 + 52 = 233.
    banner.Rect.W = static_cast<int>(std::ceil(w)) + 2 * pad;
  };
  fit(b.Paused, t.Paused, 30, 26);
  fit(b.Won, t.Won, 30, 26);
  fit(b.Lost, t.Lost, 30, 26);
  fit(b.NewHigh, t.NewHigh, 28, 10);
  fit(b.GameOver, t.GameOver, 22, 10);
  fit(b.PauseHint, t.PauseHint, 20, 10);
  // The emblem and the text plates share their heights and join up.
  b.Won.Rect.W = b.Lost.Rect.W = std::max(b.Won.Rect.W, b.Lost.Rect.W);
  cairo_destroy(cr);
  // Must come last: it places the banners by the widths set above, including the common width of
  // the won and lost plates.
  b.PlaceBanners();
}

// Draws and writes the board for one language. The images build on each other: the overlay starts
// from the background, and the button sheet takes its ground from the overlay, so this order must
// be kept. Language 0 also writes the files that carry no language number.
void BuildBoardArt(TBuildContext& ctx, const TTileArt& tg, TBoardArt& b, const TTileSetArt& tiles) {
  const TTexts& t = TextsOf(b.Language);
  const std::string n = std::to_string(b.Language);
  // The background, and the status column with its texts (the overlay).
  TArtImage back(ScreenW, ScreenH);
  {
    cairo_t* cr = back.Context();
    DrawBackground(cr, b);
    cairo_destroy(cr);
  }
  TArtImage overlay(b.SideW, b.OverlayH);
  {
    cairo_t* cr = overlay.Context();
    // Starts from the background's own pixels, so the opaque overlay covers the column without a
    // visible seam.
    cairo_set_source_surface(cr, back.Surface(), 0, 0);
    cairo_paint(cr);
    DrawLabels(cr, b, t);
    cairo_destroy(cr);
  }
  // The text sheet.
  TArtImage text(b.TextSheetW, b.TextSheetH);
  {
    cairo_t* cr = text.Context();
    DrawTextSheet(cr, b, t);
    cairo_destroy(cr);
  }
  // The button sheet: every look drawn over the status column's pixels at the
  // place where it is shown, since the sheet is copied opaque.
  TArtImage buttons(b.ButtonSheetW(), b.ButtonSheetH());
  {
    cairo_t* cr = buttons.Context();
    SetRgb(cr, SideBase);
    cairo_paint(cr);
    // Copies the w x h pixels at (sx, sy) of the overlay to (dx, dy) of the sheet. The surface is
    // placed at (dx - sx, dy - sy): with sx 12 and dx 80 it starts at 68, so its column 12 lands
    // on 80. The clip keeps the paint off the neighbouring cells, and save and restore keep clip
    // and operator from reaching the drawing that follows.
    auto under = [&](int sx, int sy, int w, int h, int dx, int dy) {
      cairo_save(cr);
      cairo_rectangle(cr, dx, dy, w, h);
      cairo_clip(cr);
      cairo_set_source_surface(cr, overlay.Surface(), dx - sx, dy - sy);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_paint(cr);
      cairo_restore(cr);
    };
    for (int k = 0; k < 5; ++k)
      for (int c = 0; c < 3; ++c) {
        const TArtRect r = b.ButtonRect(k);
        // The look selects the column and the button the row. All three looks get the same ground,
        // since they are shown at the same place.
        const int x = c * b.ButtonW, y = k * b.ButtonH;
        under(r.L, r.T, b.ButtonW, b.ButtonH, x, y);
        Button(cr, x, y, b.ButtonW, b.ButtonH, t.Buttons[k], c);
      }
    const TArtRect row0 = b.IconStripRow0();
    for (int r = 0; r < 9; ++r) {
      // Rows 0 to 2 take their ground from the first hint position, the mode rows from the mode
      // icon's. An icon copied to another place brings this ground along, so the column must look
      // alike there.
      const TArtPoint at = r < 3 ? b.HintIconPos[0] : b.ModeIconPos;
      under(at.X, at.Y, b.IconW, b.IconH, row0.L, row0.T + r * b.IconH);
      Icon(cr, row0.L, row0.T + r * b.IconH, b.IconW, b.IconH, r);
    }
    const TArtPoint bar = b.TimeBarStrip();
    for (int s = 0; s < 3; ++s) {
      const double x = bar.X + s * b.TimeBarSegW, y = bar.Y;
      under(b.TimeBarPos.X, b.TimeBarPos.Y, b.TimeBarSegW, b.TimeBarH, static_cast<int>(x), bar.Y);
      const std::uint32_t top = s == 0 ? 0x8FE08A : s == 1 ? 0xFF8A5A : 0x3A2C4E;
      const std::uint32_t bot = s == 0 ? 0x2E8A3A : s == 1 ? 0xC0262C : 0x2A2038;
      cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + b.TimeBarH);
      cairo_pattern_add_color_stop_rgb(p, 0, ((top >> 16) & 255) / 255.0, ((top >> 8) & 255) / 255.0, (top & 255) / 255.0);
      cairo_pattern_add_color_stop_rgb(p, 1, ((bot >> 16) & 255) / 255.0, ((bot >> 8) & 255) / 255.0, (bot & 255) / 255.0);
      cairo_set_source(cr, p);
      // Each segment is a continuous bar: cut anywhere, its pieces join up.
      cairo_rectangle(cr, x, y + 1, b.TimeBarSegW, b.TimeBarH - 2);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      SetRgb(cr, 0x120A1C, 0.8);
      cairo_rectangle(cr, x, y, b.TimeBarSegW, 1);
      cairo_rectangle(cr, x, y + b.TimeBarH - 1, b.TimeBarSegW, 1);
      cairo_fill(cr);
    }
    cairo_destroy(cr);
  }

  // Colour and mask go into two uncompressed bitmaps that belong together. JPEG would smear the
  // edges of the letters and the mask; the opaque overlay can bear it.
  ctx.WriteDataFile("Boards\\DefaultN_L" + n + ".KQB", EncodeBmp(text.ColourRgb(), text.Width(), text.Height()));
  ctx.WriteDataFile("Boards\\DefaultN_L" + n + "a.KQB", EncodeBmp(text.MaskRgb(), text.Width(), text.Height()));
  ctx.WriteDataFile("Boards\\Default_L" + n + ".KQG", EncodeJpeg(overlay.FlatRgb({0, 0, 0, 255}), overlay.Width(), overlay.Height(), 95));
  ctx.WriteDataFile("Boards\\DefaultB_L" + n + ".KQB", EncodeBmp(buttons.FlatRgb({0, 0, 0, 255}), buttons.Width(), buttons.Height()));
  // Written per language because the banner rectangles depend on the width of the translated
  // texts.
  ctx.WriteDataLines("Boards\\Purple.cr" + n, b.ConfigLines({0, 0}, {0, 0}));
  DebugPng(text, "text" + n);
  // Only the presence of the variable counts, so an empty value switches this on as well.
  if (std::getenv("QUILLORY_ART_PNG")) {
    // The paused and finished screens as the game lays them out, for viewing.
    TArtImage shot(ScreenW, ScreenH);
    cairo_t* cr = shot.Context();
    cairo_set_source_surface(cr, back.Surface(), 0, 0);
    cairo_paint(cr);
    // All bodies are drawn before any face, so that no body can cover the face of a neighbour.
    for (int y = 2; y <= 14; y += 2)
      for (int x = 26; x >= 2; x -= 2) {
        DrawTile(cr, tg, tiles, -1, b.Origin.X + x * tg.StepX(), b.Origin.Y + y * tg.StepY());
      }
    for (int y = 2; y <= 14; y += 2)
      for (int x = 26; x >= 2; x -= 2) DrawTile(cr, tg, tiles, 0, b.Origin.X + x * tg.StepX(), b.Origin.Y + y * tg.StepY());
    auto put = [&](const TArtRect& r, int x, int y) {
      cairo_save(cr);
      cairo_rectangle(cr, x, y, r.W, r.H);
      cairo_clip(cr);
      cairo_set_source_surface(cr, text.Surface(), x - r.L, y - r.T);
      cairo_paint(cr);
      cairo_restore(cr);
    };
    // Emblem and plate are centred as one piece. With a screen 800 wide, an emblem of 64 and a
    // plate of 236, the pair starts at 250 and the plate follows at 314.
    const int w = b.Emblem.W + b.Won.Rect.W;
    put(b.Emblem, (ScreenW - w) / 2, (ScreenH - b.Emblem.H) / 2);
    put(b.Won.Rect, (ScreenW - w) / 2 + b.Emblem.W, (ScreenH - b.Won.Rect.H) / 2);
    put(b.NewHigh.Rect, (ScreenW - b.NewHigh.Rect.W) / 2, (ScreenH - b.NewHigh.Rect.H) / 2 + 2 * b.Won.Rect.H);
    put(b.GameOver.Rect, (ScreenW - b.GameOver.Rect.W) / 2, (ScreenH - b.GameOver.Rect.H) / 2 + 5 * b.GameOver.Rect.H);
    put(b.Popup, 300, 150);
    cairo_destroy(cr);
    DebugPng(shot, "won" + n);
  }
  DebugPng(buttons, "buttons" + n);
  // What follows is needed once and uses the English images, so it is written only when language 0
  // is built.
  if (b.Language != 0) return;

  ctx.WriteDataFile("Boards\\Purple.KQG", EncodeJpeg(back.FlatRgb({0, 0, 0, 255}), ScreenW, ScreenH, 92));
  ctx.WriteDataLines("Boards\\Purple.crd", b.ConfigLines({0, 0}, {0, 0}));
  // The last fallback of the text sheet (English).
  ctx.WriteDataFile("Boards\\DefaultN.KQB", EncodeBmp(text.ColourRgb(), text.Width(), text.Height()));
  ctx.WriteDataFile("Boards\\DefaultNa.KQB", EncodeBmp(text.MaskRgb(), text.Width(), text.Height()));

  // The screen as the game first shows it (for the board preview and for
  // viewing): background, overlay, panels, buttons and a few tiles.
  TArtImage screen(ScreenW, ScreenH);
  {
    cairo_t* cr = screen.Context();
    cairo_set_source_surface(cr, back.Surface(), 0, 0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, overlay.Surface(), 0, 0);
    cairo_paint(cr);
    DrawTile(cr, tg, tiles, -1, b.Panel2.X, b.Panel2.Y);
    DrawTile(cr, tg, tiles, -1, b.Panel1.X, b.Panel1.Y);
    DrawTile(cr, tg, tiles, 0, b.Panel2.X, b.Panel2.Y);
    DrawTile(cr, tg, tiles, 0, b.Panel1.X, b.Panel1.Y);
    for (int k = 0; k < 5; ++k) {
      const TArtRect r = b.ButtonRect(k);
      cairo_save(cr);
      cairo_rectangle(cr, r.L, r.T, r.W, r.H);
      cairo_clip(cr);
      // Moves row k of the sheet to the button's place. The normal look is in column 0, and the
      // clip cuts off the other two looks beside it.
      cairo_set_source_surface(cr, buttons.Surface(), r.L, r.T - k * b.ButtonH);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    // A small pyramid of tiles for the preview.
    // Layer by layer, every body of a layer before its faces, as the board
    // renderer draws.
    for (int z = 0; z < 3; ++z)
      for (int pass = 0; pass < 2; ++pass) {
        // Counted anew in each pass, so both passes walk the same tiles. The layers start at faces
        // 1, 12 and 23; the lowest has 5 rows of 8 tiles and so shows faces 1 to 40.
        int face = 1 + z * 11;
        for (int y = 4 + z * 2; y <= 12 - z * 2; y += 2)
          for (int x = 20 - z * 2; x >= 6 + z * 2; x -= 2) {
            DrawTile(cr, tg, tiles, pass == 0 ? -1 : face, b.Origin.X + x * tg.StepX() + z * tg.LayerDX(),
                     b.Origin.Y + y * tg.StepY() + z * tg.LayerDY());
            face = face % 42 + 1;
          }
      }
    cairo_destroy(cr);
  }
  DebugPng(back, "purple");
  DebugPng(screen, "screen");
  TArtImage preview(tg.PreviewW, tg.PreviewH);
  {
    cairo_t* cr = preview.Context();
    cairo_scale(cr, static_cast<double>(tg.PreviewW) / ScreenW, static_cast<double>(tg.PreviewH) / ScreenH);
    cairo_set_source_surface(cr, screen.Surface(), 0, 0);
    // The filter belongs to the source pattern, which cairo_set_source_surface creates anew, so it
    // can only be set after that call. It averages the pixels that are lost in shrinking.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  ctx.WriteDataFile("Boards\\PurplePr.KQB", EncodeBmp(preview.FlatRgb({0, 0, 0, 255}), preview.Width(), preview.Height()));
  // The menus' preview background: the purple ground with a thin gold frame.
  TArtImage ground(tg.PreviewW, tg.PreviewH);
  {
    cairo_t* cr = ground.Context();
    cairo_pattern_t* p = cairo_pattern_create_radial(tg.PreviewW / 2.0, tg.PreviewH / 2.0, 10, tg.PreviewW / 2.0,
                                                     tg.PreviewH / 2.0, tg.PreviewW * 0.7);
    cairo_pattern_add_color_stop_rgb(p, 0, 0x4E / 255.0, 0x30 / 255.0, 0x70 / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1, 0x22 / 255.0, 0x12 / 255.0, 0x36 / 255.0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    SetRgb(cr, Gold, 0.7);
    cairo_set_line_width(cr, 1.0);
    // A line one pixel wide is sharp only if its middle lies on a half pixel. From 2.5 to 2.5
    // before the far edge leaves two free pixels on every side.
    cairo_rectangle(cr, 2.5, 2.5, tg.PreviewW - 5, tg.PreviewH - 5);
    cairo_stroke(cr);
    cairo_destroy(cr);
  }
  ctx.WriteDataFile("Graphics\\Preview.KQG", EncodeJpeg(ground.FlatRgb({0, 0, 0, 255}), ground.Width(), ground.Height(), 92));
  DebugPng(preview, "boardpreview");
}

}  // namespace qc
