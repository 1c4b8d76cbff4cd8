// The cursors and the window icon of the data folder, drawn here:
//   "Cursors\Cursor1.KQB"  32 x 32, a pointer arrow with hard edges on magenta
//                          (the colour key), tip (hot spot) at 0, 0;
//   "Cursors\Cursor2.KQB"  32 x 32, the same arrow smooth with a soft shadow,
//                          its alpha in the mask "Cursors\Cursor2a.KQB";
//   "Graphics\Icon.KQB"    64 x 64, a tile with a character, its alpha (the
//                          rounded corners) in "Graphics\Icona.KQB".
#include <cairo.h>

#include "content/builder/ArtImage.h"
#include "content/builder/ArtParts.h"
#include "content/builder/Builder.h"

namespace qc {

namespace {

constexpr int CursorSide = 32;
constexpr int IconSide = 64;

// The pointer's outline, tip at the origin, in pixels of a 32 x 32 cursor.
void ArrowPath(cairo_t* cr, double o) {
  cairo_move_to(cr, o, o);
  cairo_line_to(cr, o, o + 23);
  cairo_line_to(cr, o + 5.5, o + 18);
  cairo_line_to(cr, o + 9.5, o + 27);
  cairo_line_to(cr, o + 13.5, o + 25.3);
  cairo_line_to(cr, o + 9.6, o + 16.6);
  cairo_line_to(cr, o + 16.5, o + 16.6);
  cairo_close_path(cr);
}

// Gold body with a dark purple rim: the colours of the game's buttons.
void PaintArrow(cairo_t* cr, bool smooth) {
  cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  ArrowPath(cr, 0.5);
  if (smooth) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 12, 26);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.96, 0.84);
    cairo_pattern_add_color_stop_rgb(g, 0.55, 0.94, 0.78, 0.38);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.72, 0.55, 0.22);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
  } else {
    SetRgb(cr, 0xF0C860);
    cairo_fill_preserve(cr);
  }
  SetRgb(cr, 0x221832);
  cairo_set_line_width(cr, smooth ? 1.4 : 1.0);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr);
  // A light edge along the left side.
  cairo_move_to(cr, 2.5, 4.5);
  cairo_line_to(cr, 2.5, 19.0);
  SetRgb(cr, 0xFFF4D6, smooth ? 0.9 : 1.0);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

void BuildCursor1(TBuildContext& ctx) {
  TArtImage img(CursorSide, CursorSide);
  cairo_t* cr = img.Context();
  PaintArrow(cr, false);
  cairo_destroy(cr);
  // Every pixel is drawn or not (no antialiasing): the rest is the colour key.
  for (int y = 0; y < CursorSide; ++y)
    for (int x = 0; x < CursorSide; ++x) {
      TArtImage::TPixel p = img.Get(x, y);
      if (p.A != 0 && p.A != 255) ctx.Fail("Cursor1: a pixel with partial alpha");
      if (p.A == 255 && p.R == 255 && p.G == 0 && p.B == 255) ctx.Fail("Cursor1: a drawn pixel in the key colour");
    }
  if (img.Get(0, 0).A != 255) ctx.Fail("Cursor1: the tip is not at the hot spot 0, 0");
  ctx.WriteDataFile("Cursors\\Cursor1.KQB", EncodeBmp(img.FlatRgb({255, 0, 255, 255}), CursorSide, CursorSide));
  DebugPng(img, "cursor1");
}

void BuildCursor2(TBuildContext& ctx) {
  TArtImage img(CursorSide, CursorSide);
  cairo_t* cr = img.Context();
  // A soft shadow down and right of the arrow, then the arrow.
  for (int i = 3; i >= 1; --i) {
    cairo_save(cr);
    cairo_translate(cr, 1.5 + i * 0.5, 2.0 + i * 0.5);
    ArrowPath(cr, 0.5);
    SetRgb(cr, 0x000000, 0.12);
    cairo_set_line_width(cr, i * 1.6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  PaintArrow(cr, true);
  cairo_destroy(cr);
  if (img.Get(0, 0).A < 128) ctx.Fail("Cursor2: the tip is not at the hot spot 0, 0");
  ctx.WriteDataFile("Cursors\\Cursor2.KQB", EncodeBmp(img.ColourRgb(), CursorSide, CursorSide));
  ctx.WriteDataFile("Cursors\\Cursor2a.KQB", EncodeBmp(img.MaskRgb(), CursorSide, CursorSide));
  DebugPng(img, "cursor2");
}

void BuildIcon(TBuildContext& ctx) {
  TArtImage img(IconSide, IconSide);
  cairo_t* cr = img.Context();
  // The tile's side (its depth), then its ivory face.
  RoundedRect(cr, 9, 7, 51, 55, 8);
  SetRgb(cr, 0x3E2A60);
  cairo_fill(cr);
  RoundedRect(cr, 5, 3, 51, 55, 8);
  cairo_pattern_t* g = cairo_pattern_create_linear(5, 3, 56, 58);
  cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.98, 0.92);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.90, 0.84, 0.70);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  SetRgb(cr, 0x221832);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // The character: the red dragon's "middle", with a gold rim.
  SetRgb(cr, 0xB8262C);
  CentredText(cr, FontCjk, false, 40, "\xE4\xB8\xAD", 30.5, 30.5, 1.6);
  cairo_destroy(cr);
  ctx.WriteDataFile("Graphics\\Icon.KQB", EncodeBmp(img.ColourRgb(), IconSide, IconSide));
  ctx.WriteDataFile("Graphics\\Icona.KQB", EncodeBmp(img.MaskRgb(), IconSide, IconSide));
  DebugPng(img, "icon");
}

}  // namespace

void BuildResources(TBuildContext& ctx) {
  BuildCursor1(ctx);
  BuildCursor2(ctx);
  BuildIcon(ctx);
}

}  // namespace qc
