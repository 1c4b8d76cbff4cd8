// The menu panel's default screen picture of the data folder: "Menu\DEFAULT.KQG",
// a JPEG in the colours of the board "Purple", without text (it serves every
// language). The panel takes the picture's size; its caption bar is drawn
// over the picture's top rows, so the picture leaves them plain.
#include <cmath>

#include "content/builder/ArtImage.h"
#include "content/builder/Builder.h"

namespace qc {

namespace {
constexpr int MenuArtW = 560, MenuArtH = 420;
}

void BuildMenuArt(TBuildContext& ctx) {
  TArtImage pic(MenuArtW, MenuArtH);
  cairo_t* cr = pic.Context();
  // A deep purple, lighter towards the upper middle.
  cairo_pattern_t* p = cairo_pattern_create_radial(MenuArtW * 0.5, MenuArtH * 0.3, 30, MenuArtW * 0.5, MenuArtH * 0.4, MenuArtW * 0.75);
  cairo_pattern_add_color_stop_rgb(p, 0, 0x4E / 255.0, 0x2E / 255.0, 0x70 / 255.0);
  cairo_pattern_add_color_stop_rgb(p, 1, 0x1C / 255.0, 0x0E / 255.0, 0x2C / 255.0);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  // The faint wave scales of the play screen.
  SetRgb(cr, 0xFFFFFF, 0.03);
  cairo_set_line_width(cr, 1.1);
  for (int row = 0; row < MenuArtH / 20 + 2; ++row)
    for (int col = 0; col < MenuArtW / 40 + 2; ++col) {
      const double cx = col * 40 + (row % 2) * 20, cy = row * 20;
      for (int k = 1; k <= 3; ++k) {
        cairo_arc(cr, cx, cy, k * 6.5, M_PI, 2 * M_PI);
        cairo_stroke(cr);
      }
    }
  // A thin gold rule framing the content, below the caption bar (21 rows).
  SetRgb(cr, 0xF0C860, 0.45);
  cairo_set_line_width(cr, 1.0);
  RoundedRect(cr, 8.5, 29.5, MenuArtW - 17, MenuArtH - 38, 8);
  cairo_stroke(cr);
  SetRgb(cr, 0xF0C860, 0.18);
  RoundedRect(cr, 12.5, 33.5, MenuArtW - 25, MenuArtH - 46, 6);
  cairo_stroke(cr);
  // Corner ornaments: small diamonds.
  SetRgb(cr, 0xF0C860, 0.6);
  for (const auto& c : {std::pair{8.5, 29.5}, std::pair{MenuArtW - 8.5, 29.5}, std::pair{8.5, MenuArtH - 8.5},
                        std::pair{MenuArtW - 8.5, MenuArtH - 8.5}}) {
    cairo_move_to(cr, c.first, c.second - 4);
    cairo_line_to(cr, c.first + 4, c.second);
    cairo_line_to(cr, c.first, c.second + 4);
    cairo_line_to(cr, c.first - 4, c.second);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  ctx.WriteDataFile("Menu\\DEFAULT.KQG", EncodeJpeg(pic.FlatRgb({0, 0, 0, 255}), MenuArtW, MenuArtH, 92));
}

}  // namespace qc
