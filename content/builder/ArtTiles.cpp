// The tile set "MahJongg": faces, symbols, bodies, corner patches, hover
// frames, miniature sprites and the tile-set preview.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "content/builder/ArtParts.h"

namespace qc {

namespace {

// Colours of the faces.
constexpr std::uint32_t Ivory = 0xF7F1DE, IvoryEdge = 0xB9AE8E;
constexpr std::uint32_t Blue = 0x1F5AA6, Green = 0x1B7A3C, Red = 0xC0262C, Ink = 0x16244C;
constexpr std::uint32_t DarkGreen = 0x0E5426;

// A coin of four circles painted over each other, so the order from large to small matters. With r
// = 8 the radii are 8, 5.28, 3.68 and 1.28, which leaves a coloured ring, a white ring and a
// coloured core with a light centre.
void Disc(cairo_t* cr, double x, double y, double r, std::uint32_t c) {
  SetRgb(cr, c);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_fill(cr);
  SetRgb(cr, 0xFFFFFF, 0.95);
  cairo_arc(cr, x, y, r * 0.66, 0, 2 * M_PI);
  cairo_fill(cr);
  SetRgb(cr, c);
  cairo_arc(cr, x, y, r * 0.46, 0, 2 * M_PI);
  cairo_fill(cr);
  SetRgb(cr, 0xFFFFFF, 0.85);
  cairo_arc(cr, x, y, r * 0.16, 0, 2 * M_PI);
  cairo_fill(cr);
}

// Circles 1..9 in a face box (x, y, w, h).
void DrawDots(cairo_t* cr, int n, double x, double y, double w, double h) {
  const double cx = x + w / 2, cy = y + h / 2;
  // u and v are fractions of the face box, but r is in pixels. In the 34 x 46 box that DrawSymbol
  // passes, (0.5, 0.27) is 17 right and 12.42 down. A different face size moves the coins without
  // resizing them.
  auto at = [&](double u, double v, double r, std::uint32_t c) { Disc(cr, x + u * w, y + v * h, r, c); };
  switch (n) {
    case 1:
      SetRgb(cr, Green);
      // Eight petals, 45 degrees apart. They reach 13.5 + 2.2 = 15.7 from the centre, just inside
      // the 17 pixels of half the box width.
      for (int i = 0; i < 8; ++i) {  // a ring of petals around the big coin
        const double a = i * M_PI / 4;
        cairo_arc(cr, cx + std::cos(a) * 13.5, cy + std::sin(a) * 13.5, 2.2, 0, 2 * M_PI);
        cairo_fill(cr);
      }
      Disc(cr, cx, cy, 11.5, Red);
      SetRgb(cr, Blue);
      cairo_set_line_width(cr, 1.4);
      cairo_arc(cr, cx, cy, 11.5, 0, 2 * M_PI);
      cairo_stroke(cr);
      break;
    case 2: at(0.5, 0.27, 8, Green); at(0.5, 0.73, 8, Blue); break;
    case 3: at(0.24, 0.2, 6.5, Blue); at(0.5, 0.5, 6.5, Red); at(0.76, 0.8, 6.5, Green); break;
    case 4:
      at(0.27, 0.27, 7, Blue); at(0.73, 0.27, 7, Green); at(0.27, 0.73, 7, Green); at(0.73, 0.73, 7, Blue);
      break;
    case 5:
      at(0.23, 0.2, 6.3, Blue); at(0.77, 0.2, 6.3, Green); at(0.5, 0.5, 6.3, Red);
      at(0.23, 0.8, 6.3, Green); at(0.77, 0.8, 6.3, Blue);
      break;
    case 6:
      at(0.28, 0.17, 6, Green); at(0.72, 0.17, 6, Green);
      // Two rows of red coins at 0.52 and 0.83 of the height, set apart from the green pair above.
      for (int i = 0; i < 2; ++i) { at(0.28, 0.52 + i * 0.31, 6, Red); at(0.72, 0.52 + i * 0.31, 6, Red); }
      break;
    case 7:
      // Three coins on a falling diagonal; the four red ones below are slightly larger.
      at(0.2, 0.12, 5, Green); at(0.5, 0.23, 5, Green); at(0.8, 0.34, 5, Green);
      for (int i = 0; i < 2; ++i) { at(0.28, 0.6 + i * 0.27, 5.6, Red); at(0.72, 0.6 + i * 0.27, 5.6, Red); }
      break;
    case 8:
      for (int i = 0; i < 4; ++i) { at(0.28, 0.12 + i * 0.253, 5.2, Blue); at(0.72, 0.12 + i * 0.253, 5.2, Blue); }
      break;
    // Nine: three rows, each with its own colour. DrawSymbol passes only 1..9, so no other number
    // gets here.
    default:
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) at(0.18 + c * 0.32, 0.17 + r * 0.33, 5.0, r == 0 ? Blue : r == 1 ? Red : Green);
      break;
  }
}

// One bamboo stick, centre cx, from y0 to y1.
void Stick(cairo_t* cr, double cx, double y0, double y1, double wdt, std::uint32_t c) {
  const double h = y1 - y0;
  SetRgb(cr, c);
  // The corner radius is half the width, so both ends are half circles.
  RoundedRect(cr, cx - wdt / 2, y0, wdt, h, wdt / 2);
  cairo_fill(cr);
  // Nodes: light rings at a third and two thirds, and a highlight stripe.
  SetRgb(cr, 0xFFFFFF, 0.75);
  cairo_set_line_width(cr, 1.0);
  for (int i = 1; i <= 2; ++i) {
    const double ny = y0 + h * i / 3;
    cairo_move_to(cr, cx - wdt / 2, ny);
    cairo_line_to(cr, cx + wdt / 2, ny);
    cairo_stroke(cr);
  }
  SetRgb(cr, 0xFFFFFF, 0.35);
  // The stripe is 3 pixels shorter than the stick, so a stick has to be taller than that.
  cairo_rectangle(cr, cx - wdt / 2 + 1, y0 + 1.5, 1.0, h - 3);
  cairo_fill(cr);
  // The outline comes last, so it also covers the ends of the light rings.
  SetRgb(cr, DarkGreen, 0.5);
  cairo_set_line_width(cr, 0.8);
  RoundedRect(cr, cx - wdt / 2, y0, wdt, h, wdt / 2);
  cairo_stroke(cr);
}

void DrawBamboo(cairo_t* cr, int n, double x, double y, double w, double h) {
  const double sw = 5.2;
  // Divides the part top..bottom of the box height into equal rows and draws one stick in the
  // given row, 1 pixel short at each end. With h = 46 and two rows, row 1 runs from y + 24 to y +
  // 45, and 2 pixels stay free between the sticks.
  auto col = [&](double u, int rows, int row, std::uint32_t c, double top = 0.0, double bottom = 1.0) {
    const double span = (bottom - top) * h / rows;
    Stick(cr, x + u * w, y + top * h + row * span + 1, y + top * h + (row + 1) * span - 1, sw, c);
  };
  switch (n) {
    case 1: {  // one tall stick with leaves
      const double cx = x + w / 2;
      SetRgb(cr, Green);
      // s mirrors the leaf to the left and right. The leaves are drawn before the stick, which
      // then covers the place where they meet.
      for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, cx, y + h * 0.45);
        cairo_curve_to(cr, cx + s * 6, y + h * 0.25, cx + s * 14, y + h * 0.22, cx + s * 15, y + h * 0.1);
        cairo_curve_to(cr, cx + s * 10, y + h * 0.3, cx + s * 6, y + h * 0.38, cx, y + h * 0.55);
        cairo_fill(cr);
      }
      Stick(cr, cx, y + 2, y + h - 2, 8, Red);
      break;
    }
    case 2: col(0.5, 2, 0, Green); col(0.5, 2, 1, Blue); break;
    case 3: col(0.5, 2, 0, Blue); col(0.27, 2, 1, Green); col(0.73, 2, 1, Green); break;
    case 4:
      for (int r = 0; r < 2; ++r) { col(0.27, 2, r, r ? Green : Blue); col(0.73, 2, r, r ? Blue : Green); }
      break;
    case 5:
      for (int r = 0; r < 2; ++r) { col(0.18, 2, r, Green); col(0.82, 2, r, Blue); }
      // A single stick in the middle of the height: 0.2 to 0.8 of 46 pixels, less the gaps, is
      // 10.2 to 35.8.
      col(0.5, 1, 0, Red, 0.2, 0.8);
      break;
    case 6:
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) col(0.18 + c * 0.32, 2, r, r ? Blue : Green);
      break;
    case 7:
      col(0.5, 3, 0, Red);
      for (int r = 1; r < 3; ++r)
        for (int c = 0; c < 3; ++c) col(0.18 + c * 0.32, 3, r, Green);
      break;
    case 8:
      // Four columns stand only about 8 pixels apart, so these sticks are 4.6 wide and bypass col,
      // which has a fixed width.
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) Stick(cr, x + (0.12 + c * 0.253) * w, y + r * h / 2 + 1, y + (r + 1) * h / 2 - 1, 4.6, r ? Blue : Green);
      break;
    default:
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) col(0.18 + c * 0.32, 3, r, c == 1 ? Red : c == 0 ? Green : Blue);
      break;
  }
}

// cx and cy are the centre of the ink, not of the character's em box, so characters with uneven
// bearings still sit in the middle. The stroke fattens the font's normal weight.
void Glyph(cairo_t* cr, const std::string& s, double size, double cx, double cy, std::uint32_t c, double stroke = 0.7) {
  SetRgb(cr, c);
  CentredText(cr, FontCjk, false, size, s, cx, cy, stroke);
}

// The small corner mark that lets a reader without Chinese identify the tile; x and y are its
// centre too.
void Index(cairo_t* cr, const std::string& s, double x, double y, std::uint32_t c) {
  SetRgb(cr, c);
  CentredText(cr, FontSans, true, 8.5, s, x, y);
}

void Flower(cairo_t* cr, double cx, double cy, double r, std::uint32_t c) {
  SetRgb(cr, c);
  // Petal centres lie at 0.55 r and have a radius of 0.45 r, so the flower reaches exactly r. The
  // first petal points up, since y grows downwards.
  for (int i = 0; i < 5; ++i) {
    const double a = -M_PI / 2 + i * 2 * M_PI / 5;
    cairo_arc(cr, cx + std::cos(a) * r * 0.55, cy + std::sin(a) * r * 0.55, r * 0.45, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  // The yellow centre is painted last, over the inner ends of the petals.
  SetRgb(cr, 0xF2C230);
  cairo_arc(cr, cx, cy, r * 0.28, 0, 2 * M_PI);
  cairo_fill(cr);
}

// The symbol of face f (1..42) in the cell whose top-left corner is (x, y).
void DrawSymbol(cairo_t* cr, const TTileArt& g, int f, double x, double y) {
  // The margin keeps coins and sticks off the bevel: a 40 x 52 face leaves a box of 34 x 46.
  const double m = 3;
  const double bx = x + m, by = y + m, bw = g.FaceW - 2 * m, bh = g.FaceH - 2 * m;
  const double cx = x + g.FaceW / 2.0;
  static const char* const numerals[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
  // The face number alone picks the suit, by ascending upper limits, so the order of the branches
  // matters: 1..9 dots, 10..18 bamboo, 19..27 characters, 28..31 winds, 32..34 dragons, 35..38
  // flowers, 39..42 seasons.
  if (f <= 9) {
    DrawDots(cr, f, bx, by, bw, bh);
  } else if (f <= 18) {
    DrawBamboo(cr, f - 9, bx + 1, by, bw - 2, bh);
  } else if (f <= 27) {
    // Each branch subtracts the first face of its group: face 23 takes numerals[4], the five, and
    // the index 5. The heights 15.5 and 36.5 are fixed pixels for a 52-pixel face and do not
    // follow FaceH.
    Glyph(cr, numerals[f - 19], 17, cx + 1, y + 15.5, Ink, 0.9);
    Glyph(cr, "萬", 20, cx, y + 36.5, Red, 0.7);
    Index(cr, std::to_string(f - 18), x + 6, y + 7, Ink);
  } else if (f <= 31) {
    static const char* const winds[4] = {"東", "南", "西", "北"};
    static const char* const letters[4] = {"E", "S", "W", "N"};
    Glyph(cr, winds[f - 28], 28, cx + 1, y + g.FaceH / 2.0 + 2, Ink, 0.9);
    Index(cr, letters[f - 28], x + 6, y + 7, Red);
  } else if (f == 32) {
    Glyph(cr, "中", 32, cx, y + g.FaceH / 2.0, Red, 1.0);
  } else if (f == 33) {
    Glyph(cr, "發", 28, cx, y + g.FaceH / 2.0, Green, 0.8);
  } else if (f == 34) {  // the white dragon: a blue frame
    // This dragon has no character; two nested frames stand for it, and both follow the face size.
    SetRgb(cr, Blue);
    cairo_set_line_width(cr, 2.6);
    RoundedRect(cr, x + 7, y + 8, g.FaceW - 14, g.FaceH - 16, 2);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.0);
    RoundedRect(cr, x + 11, y + 12, g.FaceW - 22, g.FaceH - 24, 1);
    cairo_stroke(cr);
  } else if (f <= 38) {  // flowers: plum, orchid, chrysanthemum, bamboo
    static const char* const names[4] = {"梅", "蘭", "菊", "竹"};
    static const std::uint32_t colours[4] = {0xD63C78, 0x7B3FB4, 0xD98A0E, 0x22883A};
    const int i = f - 35;
    // The stem is drawn first, so the flower at y + 14 covers its upper end.
    SetRgb(cr, 0x3C7A2A);
    cairo_set_line_width(cr, 1.3);
    cairo_move_to(cr, cx, y + 30);
    cairo_curve_to(cr, cx - 3, y + 24, cx + 2, y + 20, cx, y + 15);
    cairo_stroke(cr);
    Flower(cr, cx, y + 14, 9, colours[i]);
    Glyph(cr, names[i], 15, cx, y + 39, colours[i], 0.7);
    Index(cr, std::to_string(i + 1), x + 6, y + 7, colours[i]);
  } else {  // seasons: spring, summer, autumn, winter
    static const char* const names[4] = {"春", "夏", "秋", "冬"};
    static const std::uint32_t colours[4] = {0x22883A, 0xC0262C, 0xC8621A, 0x1F5AA6};
    const int i = f - 39;
    // A thin ring in the season's colour around the character, which shares its centre at y + 17.
    SetRgb(cr, colours[i], 0.9);
    cairo_set_line_width(cr, 1.2);
    cairo_arc(cr, cx, y + 17, 10.5, 0, 2 * M_PI);
    cairo_stroke(cr);
    Glyph(cr, names[i], 16, cx, y + 17, colours[i], 0.8);
    Index(cr, std::to_string(i + 1), x + 6, y + 7, colours[i]);
    // A band of the season's colour under the character.
    SetRgb(cr, colours[i]);
    for (int k = 0; k < 3; ++k) {
      cairo_arc(cr, cx - 8 + k * 8, y + 38, 2.6, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  }
}

// A face background: ivory with a bevel.
void FaceBack(cairo_t* cr, const TTileArt& g, double x, double y, std::uint32_t top, std::uint32_t bottom,
              std::uint32_t edge) {
  // The gradient runs from the top right corner to the bottom left one, as if lit from the upper
  // right, which agrees with the tile's visible sides at the left and below.
  cairo_pattern_t* p = cairo_pattern_create_linear(x + g.FaceW, y, x, y + g.FaceH);
  cairo_pattern_add_color_stop_rgb(p, 0, ((top >> 16) & 255) / 255.0, ((top >> 8) & 255) / 255.0, (top & 255) / 255.0);
  cairo_pattern_add_color_stop_rgb(p, 1, ((bottom >> 16) & 255) / 255.0, ((bottom >> 8) & 255) / 255.0,
                                   (bottom & 255) / 255.0);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, x, y, g.FaceW, g.FaceH);
  cairo_fill(cr);
  // The context holds its own reference to the pattern, so this gives up only the one held here.
  cairo_pattern_destroy(p);
  // Light upper and right edge, darker lower and left edge.
  SetRgb(cr, 0xFFFFFF, 0.8);
  // The light lines leave out the leftmost column and the bottom row, which belong to the dark
  // edge.
  cairo_rectangle(cr, x + 1, y, g.FaceW - 1, 1);
  cairo_rectangle(cr, x + g.FaceW - 1, y, 1, g.FaceH - 1);
  cairo_fill(cr);
  SetRgb(cr, edge);
  cairo_rectangle(cr, x, y, 1, g.FaceH);
  cairo_rectangle(cr, x, y + g.FaceH - 1, g.FaceW, 1);
  cairo_fill(cr);
}

// ok is the rule that must hold; the text names the broken one.
void Check(TBuildContext& ctx, bool ok, const std::string& what) {
  if (!ok) ctx.Fail("tile set MahJongg: " + what);
}

// The extrusion of a tile body: the face rectangle moved down-left step by
// step; c(t) is the colour of step t (1 = next to the face).
struct TLook {
  // Near colours the first step beside the face, Far is reached at the full depth, and Edge is the
  // outline.
  std::uint32_t Near, Far, Edge;
};
// Indexed by body frame. Frames 0 and 4 have the same colours, so drawing 4 over 0 does not change
// the look of the sides.
constexpr TLook Looks[5] = {
    {0xE4D9BA, 0x2A7A62, 0x12342A},  // 0 base (seen only while fading)
    {0xF3E2A0, 0xD9A521, 0x6A4A08},  // 1 hint
    {0xD8E6F4, 0x3170C4, 0x12305C},  // 2 selected
    {0xF4D2C8, 0xC8412F, 0x5C160E},  // 3 selected, partner warning
    {0xE4D9BA, 0x2A7A62, 0x12342A},  // 4 normal
};

// Blends each channel on its own: t = 0 gives a, t = 1 gives b, and t must stay within 0..1 or a
// channel could spill into its neighbour. Near 0xE4 and Far 0x2A at 0.55 give 228 * 0.45 + 42 *
// 0.55 = 125.7, rounded to 126.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
  auto ch = [&](int s) {
    return static_cast<std::uint32_t>(std::lround(((a >> s) & 255) * (1 - t) + ((b >> s) & 255) * t)) << s;
  };
  return ch(16) | ch(8) | ch(0);
}

// The outline of a tile: its corner radius, the strength of its shadow, and how far the shadow's
// border is softened, where 0 means one hard-edged layer.
struct TStyle {
  double Radius, ShadowAlpha, ShadowSoft;
};
// The index is the number in the names of the mask files: slightly rounded, square, strongly
// rounded.
constexpr TStyle Styles[3] = {{2.5, 0.46, 1.0}, {0.0, 0.5, 0.0}, {5.0, 0.36, 1.6}};

// Draws body frame k at (ox, 0) in a style's shape, with the shadow when
// Shadow is set (frame 0 carries the shadow, frames 1..4 only the sides).
void DrawBody(cairo_t* cr, const TTileArt& g, int k, double ox, const TStyle& st, bool shadow) {
  // The face's corner inside the frame. With Depth 5 and Shadow 3 the offset is -8 and a frame is
  // 48 wide, so frame 1 at ox = 48 has its face at 56, with the sides and the shadow to the left
  // of it.
  const double fx = ox - g.BodyOffsetX(), fy = -g.BodyOffsetY();
  const double r = st.Radius;
  if (shadow) {
    // A soft shadow is three layers, each smaller than the one before. With ShadowSoft 1.6 they
    // grow by 1.6, 0.8 and 0 pixels, so their opacities add up inside and fade towards the border.
    const int steps = st.ShadowSoft > 0 ? 3 : 1;
    for (int i = 0; i < steps; ++i) {
      const double grow = st.ShadowSoft * (steps - 1 - i) * 0.5;
      SetRgb(cr, 0x000000, st.ShadowAlpha / steps * (st.ShadowSoft > 0 ? 1.4 : 1.0));
      // Half of the growth goes to the left and top, which keeps the layers centred on each other,
      // Depth + Shadow down and to the left of the face.
      RoundedRect(cr, fx - g.Depth - g.Shadow - grow * 0.5, fy + g.Depth + g.Shadow - grow * 0.5,
                  g.FaceW + grow, g.FaceH + grow, r + 1);
      cairo_fill(cr);
    }
  }
  const TLook& L = Looks[k];
  // Quarter-pixel steps, so the sides' slanted ends come out smooth.
  for (int q = 4 * g.Depth; q >= 0; --q) {
    // The loop runs from the deepest step to the face, so nearer steps cover farther ones and only
    // a thin strip of each stays visible.
    const double t = q / 4.0;
    // Depth 1 would divide by zero, hence the fixed value. With Depth 5, step t = 3 gives u = 0.5,
    // halfway between the 55 percent mix and Far; steps up to 1.25 are plain Near, and t = 0 fills
    // the area under the face.
    const double u = g.Depth > 1 ? std::max(0.0, (t - 1.0) / (g.Depth - 1.0)) : 1.0;
    const std::uint32_t c = q == 0 ? 0xEEE6CF : t <= 1.25 ? L.Near : Mix(Mix(L.Near, L.Far, 0.55), L.Far, u);
    SetRgb(cr, c);
    RoundedRect(cr, fx - t, fy + t, g.FaceW, g.FaceH, r);
    cairo_fill(cr);
  }
  // A dark line along the outer edge of the sides.
  SetRgb(cr, L.Edge, 0.55);
  // The outline is moved inwards by 0.4, half its width, so its outer border meets the left and
  // lower end of the sides. Where its other two sides cross the face area, the face is later drawn
  // over them.
  cairo_set_line_width(cr, 0.8);
  RoundedRect(cr, fx - g.Depth + 0.4, fy + g.Depth - 0.4, g.FaceW, g.FaceH, r);
  cairo_stroke(cr);
}

}  // namespace

void DebugPng(const TArtImage& img, const std::string& name) {
  if (const char* dir = std::getenv("QUILLORY_ART_PNG")) img.WritePng(std::string(dir) + "/" + name + ".png");
}

// One call draws either the body or the face, never both. Where tiles touch, the caller has to
// draw the bodies first, because a body reaches over the faces of its left and lower neighbours.
void DrawTile(cairo_t* cr, const TTileArt& t, const TTileSetArt& tiles, int face, double fx, double fy) {
  const double bx = fx + t.BodyOffsetX(), by = fy + t.BodyOffsetY();
  // Frame 0 brings the shadow and frame 4 the normal sides on top of it.
  for (int k : {0, 4}) {
    if (face >= 0) break;
    cairo_save(cr);
    cairo_rectangle(cr, bx, by, t.BodyW(), t.BodyH());
    cairo_clip(cr);
    // Shifts the sheet left by k frames so that frame k lands on bx; the clip hides the other
    // frames.
    cairo_set_source_surface(cr, tiles.Body->Surface(), bx - k * t.BodyW(), by);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  if (face < 0) return;
  const int cell = face - 1;
  // Face numbers start at 1: face 21 is cell 20, row 2, column 2. Face 0 has no symbol and takes
  // the blank cell in row 4, column 6.
  const int r = face == 0 ? 4 : cell / 9, c = face == 0 ? 6 : cell % 9;
  cairo_save(cr);
  cairo_rectangle(cr, fx, fy, t.FaceW, t.FaceH);
  cairo_clip(cr);
  cairo_set_source_surface(cr, tiles.Faces->Surface(), fx - c * t.FaceW, fy - r * t.FaceH);
  cairo_paint(cr);
  cairo_restore(cr);
}

TTileSetArt BuildTileSetArt(TBuildContext& ctx, const TTileArt& g) {
  TTileSetArt out;
  // cairo would silently draw with a substitute font, so each missing family is reported before
  // anything is drawn.
  for (const char* fam : {FontCjk, FontSans, FontSerif})
    if (FindFontFile(fam).empty()) ctx.Fail(std::string("font \"") + fam + "\" is not installed (tools/install-deps.sh)");

  const int FW = g.FaceW, FH = g.FaceH;
  // Symbols: face f in the cell of face f, on a transparent ground.
  TArtImage symbols(g.FaceSheetW(), 5 * FH);
  {
    cairo_t* cr = symbols.Context();
    // The integer division gives the row: face 21 goes to column 2, row 2, at (80, 104) for 40 x
    // 52 cells.
    for (int f = 1; f <= 42; ++f) DrawSymbol(cr, g, f, ((f - 1) % 9) * FW, ((f - 1) / 9) * FH);
    cairo_destroy(cr);
  }
  // The face sheet.
  out.Faces = std::make_unique<TArtImage>(g.FaceSheetW(), g.FaceSheetH());
  TArtImage& faces = *out.Faces;
  {
    cairo_t* cr = faces.Context();
    // The grey ground makes the whole sheet opaque and stays visible in the unused cell and beside
    // the miniature.
    SetRgb(cr, 0x808080);
    cairo_paint(cr);
    // Each pass fills cell i of both blocks, which lie five rows apart.
    for (int i = 0; i < 45; ++i) {
      const double x = (i % 9) * FW, y = (i / 9) * FH;
      // First block: the faces as shown; cell (4, 6) blank, (4, 7) the blank
      // of a tile an aid shows as available, (4, 8) unused.
      if (i < 42 || i == 42 || i == 43) FaceBack(cr, g, x, y, 0xFBF7EA, Ivory, IvoryEdge);
      // A green frame with a dot in its middle, on top of the blank face.
      if (i == 43) {
        SetRgb(cr, 0x3FA34D, 0.75);
        cairo_set_line_width(cr, 2.5);
        RoundedRect(cr, x + 5, y + 5, FW - 10, FH - 10, 4);
        cairo_stroke(cr);
        SetRgb(cr, 0x3FA34D, 0.9);
        cairo_arc(cr, x + FW / 2.0, y + FH / 2.0, 4, 0, 2 * M_PI);
        cairo_fill(cr);
      }
      if (i < 42) {
        // The symbol sheet and the first block share their cell positions, so the source needs no
        // offset; the rectangle picks out the one cell.
        cairo_set_source_surface(cr, symbols.Surface(), 0, 0);
        cairo_rectangle(cr, x, y, FW, FH);
        cairo_fill(cr);
      }
      // Second block: the dimmed faces of tiles an aid marks as not available,
      // and the three highlight cells (9, 6..8).
      const double y2 = y + 5 * FH;
      if (i < 42) {
        FaceBack(cr, g, x, y2, 0xC9C4B6, 0xB3AD9E, 0x8A8476);
        cairo_save(cr);
        cairo_rectangle(cr, x, y2, FW, FH);
        cairo_clip(cr);
        // Moves the symbols down by five rows onto the second block. Painting with alpha has no
        // shape of its own, so the clip confines it to this cell; 0.42 makes the symbol look
        // faded.
        cairo_set_source_surface(cr, symbols.Surface(), 0, 5 * FH);
        cairo_paint_with_alpha(cr, 0.42);
        cairo_restore(cr);
      } else if (i == 42) {
        FaceBack(cr, g, x, y2, 0xFFF6C2, 0xF5DC78, 0xB49A3A);  // hint
      } else if (i == 43) {
        FaceBack(cr, g, x, y2, 0xDDEEFF, 0x9CC6F0, 0x4A7AB0);  // selected
      } else {
        FaceBack(cr, g, x, y2, 0xFFE0D6, 0xF3A28E, 0xB0503A);  // selected, partner warning
      }
    }
    cairo_destroy(cr);
  }
  // The miniature sprite: a small tile, face at the top right, its sides to
  // the left and below; magenta around it.
  TArtImage mini(g.MiniSpriteW(), g.MiniSpriteH());
  {
    const int d = g.MiniDepth, w = g.MiniStepX, h = g.MiniStepY;
    for (int y = 0; y < mini.Height(); ++y)
      for (int x = 0; x < mini.Width(); ++x) {
        // Pixels are set one by one, without antialiasing, because the magenta key must stay
        // exact: a blended border pixel would be neither tile nor key.
        TArtImage::TPixel p{255, 0, 255, 255};
        const bool face = x >= d && y < h;
        // The sides: the face moved down-left by 1..d.
        int side = 0;
        // The smallest step that covers the pixel wins, since it lies nearest to the face. With d
        // = 2, pixel (1, 5) is on step 1, (0, 5) on step 2, and (0, 0) on neither, so it stays
        // magenta.
        for (int t = 1; t <= d && !side; ++t)
          if (x >= d - t && x < d - t + w && y >= t && y < t + h) side = t;
        if (face) {
          // The same bevel as on the large faces, with the left and bottom rows dark and the top
          // row light.
          const bool edge = x == d || y == h - 1;
          p = edge ? TArtImage::TPixel{0xB9, 0xAE, 0x8E, 255} : TArtImage::TPixel{0xF7, 0xF1, 0xDE, 255};
          if (!edge && y == 0) p = {255, 255, 250, 255};
        } else if (side) {
          p = side == 1 ? TArtImage::TPixel{0xD6, 0xCB, 0xA8, 255} : TArtImage::TPixel{0x2A, 0x7A, 0x62, 255};
        }
        mini.Set(x, y, p);
      }
  }
  faces.Paste(mini, 0, 0, mini.Width(), mini.Height(), g.MiniSpriteX, g.MiniSpriteY());

  // Body frames: one colour picture for the three styles, one mask each.
  const int BW = g.BodyW(), BH = g.BodyH();
  TArtImage bodyColour(5 * BW, BH);
  {
    cairo_t* cr = bodyColour.Context();
    // Square corners, because this one colour picture serves all three masks: it must hold a side
    // colour wherever any of them is opaque. The shadow values are not used here, since the shadow
    // is off.
    const TStyle square{0.0, 1.0, 0.0};
    for (int k = 0; k < 5; ++k) {
      // The ground is black and opaque. Where a mask is partly opaque beyond the sides, this black
      // is what appears as the shadow.
      SetRgb(cr, 0x000000);
      cairo_rectangle(cr, k * BW, 0, BW, BH);
      cairo_fill(cr);
      DrawBody(cr, g, k, k * BW, square, false);
    }
    cairo_destroy(cr);
  }
  std::array<std::unique_ptr<TArtImage>, 3> bodyMasks;
  for (int s = 0; s < 3; ++s) {
    bodyMasks[static_cast<std::size_t>(s)] = std::make_unique<TArtImage>(5 * BW, BH);
    cairo_t* cr = bodyMasks[static_cast<std::size_t>(s)]->Context();
    // Only the alpha of these pictures reaches the mask files. The same DrawBody makes shape and
    // colours, so the two line up.
    for (int k = 0; k < 5; ++k) DrawBody(cr, g, k, k * BW, Styles[s], k == 0);
    cairo_destroy(cr);
  }
  // Style 0 with its alpha, as the game shows it (for the previews).
  out.Body = std::make_unique<TArtImage>(5 * BW, BH);
  for (int y = 0; y < BH; ++y)
    for (int x = 0; x < 5 * BW; ++x) {
      // The straight colour of the square picture gets the alpha of mask 0; Set premultiplies it
      // again for cairo.
      TArtImage::TPixel c = bodyColour.Get(x, y);
      c.A = bodyMasks[0]->Get(x, y).A;
      out.Body->Set(x, y, c);
    }

  // Corner patches: the right half of the lower side of body frames 4, 1, 2,
  // 3 (looks 0..3), magenta where the side is not.
  TArtImage patches(4 * g.PatchW(), g.PatchH());
  {
    // The patch starts at the middle of the face's lower border: 20 + 8 = 28 across and 52 down in
    // the frame. At 20 x 5 pixels it covers the right half of the lower side.
    const int px = g.StepX() - g.BodyOffsetX(), py = 2 * g.StepY() - g.BodyOffsetY();
    static const int frameOfLook[4] = {4, 1, 2, 3};
    for (int k = 0; k < 4; ++k)
      for (int y = 0; y < g.PatchH(); ++y)
        for (int x = 0; x < g.PatchW(); ++x) {
          const int bx = frameOfLook[k] * BW + px + x, by = py + y;
          TArtImage::TPixel p{255, 0, 255, 255};
          // A colour key knows only in or out, so the mask's smooth border is cut at half opacity.
          // The slanted right end of the side leaves magenta in the patch's right corner.
          if (bx < 5 * BW && by < BH && bodyMasks[0]->Get(bx, by).A >= 128) {
            p = bodyColour.Get(bx, by);
            // The key replaces transparency here, so a border pixel that passed the test becomes
            // fully opaque.
            p.A = 255;
          }
          patches.Set(k * g.PatchW() + x, y, p);
        }
  }

  // Hover frames: 0 a warm glow for an available tile, 1 a grey veil with a
  // red rim for one that is not.
  TArtImage hover(2 * FW, FH);
  {
    cairo_t* cr = hover.Context();
    for (int k = 0; k < 2; ++k) {
      const double x = k * FW;
      const std::uint32_t rim = k == 0 ? 0xFFC83A : 0xD04A3A, veil = k == 0 ? 0xFFF4C8 : 0x6E6A66;
      // The veil covers the face lightly enough for the symbol to show through, and more strongly
      // for the unavailable tile.
      SetRgb(cr, veil, k == 0 ? 0.22 : 0.38);
      cairo_rectangle(cr, x, 0, FW, FH);
      cairo_fill(cr);
      // Three nested rectangles with opacities 0.85, 0.60 and 0.35 fade the rim inwards. The
      // half-pixel offset places each 1-pixel line on whole pixels instead of smearing it over
      // two.
      for (int i = 0; i < 3; ++i) {
        SetRgb(cr, rim, 0.85 - i * 0.25);
        cairo_set_line_width(cr, 1.0);
        cairo_rectangle(cr, x + 0.5 + i, 0.5 + i, FW - 1 - 2 * i, FH - 1 - 2 * i);
        cairo_stroke(cr);
      }
    }
    cairo_destroy(cr);
  }

  // The tile-set preview: 3 x 3 tiles of style 0 colours; its masks per style.
  std::array<std::unique_ptr<TArtImage>, 3> previews;
  // Three rows of three face numbers, counted from 1; the fifth one, 32, is the middle tile under
  // the hover frame.
  static const int previewFaces[9] = {1, 14, 21, 28, 32, 36, 9, 33, 41};
  for (int s = 0; s < 3; ++s) {
    previews[static_cast<std::size_t>(s)] = std::make_unique<TArtImage>(g.TilePreviewW, g.TilePreviewH);
    // The body sheet with this style's alpha, put together in the same way as out.Body.
    TArtImage body(5 * BW, BH);
    for (int y = 0; y < BH; ++y)
      for (int x = 0; x < 5 * BW; ++x) {
        TArtImage::TPixel c = bodyColour.Get(x, y);
        c.A = bodyMasks[static_cast<std::size_t>(s)]->Get(x, y).A;
        body.Set(x, y, c);
      }
    cairo_t* cr = previews[static_cast<std::size_t>(s)]->Context();
    // Drawn as the board renderer does: rows top to bottom, right to left,
    // all bodies before the faces.
    for (int pass = 0; pass < 2; ++pass)
      for (int r = 0; r < 3; ++r)
        for (int c = 2; c >= 0; --c) {
          const double fx = g.PreviewFaceX + c * FW, fy = g.PreviewFaceY + r * FH;
          if (pass == 0) {
            // The shadow frame first, then the normal sides, as in DrawTile.
            for (int k : {0, 4}) {
              cairo_save(cr);
              cairo_rectangle(cr, fx + g.BodyOffsetX(), fy + g.BodyOffsetY(), BW, BH);
              cairo_clip(cr);
              cairo_set_source_surface(cr, body.Surface(), fx + g.BodyOffsetX() - k * BW, fy + g.BodyOffsetY());
              cairo_paint(cr);
              cairo_restore(cr);
            }
          } else {
            // Turns the face number into a cell: the middle tile 32 is cell 31, column 4 of row 3.
            const int f = previewFaces[r * 3 + c] - 1;
            cairo_save(cr);
            cairo_rectangle(cr, fx, fy, FW, FH);
            cairo_clip(cr);
            cairo_set_source_surface(cr, faces.Surface(), fx - (f % 9) * FW, fy - (f / 9) * FH);
            cairo_paint(cr);
            cairo_restore(cr);
          }
        }
    cairo_destroy(cr);
  }

  // Checks of the rules the loaders and the renderer rely on.
  Check(ctx, symbols.Width() <= faces.Width() && symbols.Height() <= 5 * FH, "the symbol sheet exceeds the first face block");
  Check(ctx, faces.Width() >= 9 * FW && faces.Height() >= 10 * FH, "the face sheet holds fewer than 9 x 10 cells");
  Check(ctx, g.MiniSpriteX + g.MiniSpriteW() <= faces.Width() && g.MiniSpriteY() + g.MiniSpriteH() <= faces.Height(),
        "the miniature sprite lies outside the face sheet");
  // Holds with equality at the default sizes: ten rows of 52 pixels end at 520, where the
  // miniature begins.
  Check(ctx, g.MiniSpriteY() >= 10 * FH || g.MiniSpriteX >= 9 * FW, "the miniature sprite covers face cells");
  Check(ctx, bodyColour.Width() % 5 == 0 && bodyColour.Width() / 5 == BW, "the body sheet is not five frames wide");
  Check(ctx, patches.Width() % 4 == 0 && patches.Width() / 4 == g.PatchW(), "the corner-patch sheet is not four frames wide");
  Check(ctx, hover.Width() == 2 * FW && hover.Height() == FH, "the hover sheet is not two face cells");
  // At the default sizes this asks for 8 >= 5, 48 >= 48 and 60 >= 57. A smaller frame would cut
  // off the sides when it is clipped.
  Check(ctx, -g.BodyOffsetX() >= g.Depth && g.BodyW() >= FW - g.BodyOffsetX() && g.BodyH() >= FH + g.Depth,
        "the body frame does not hold the face and its sides");
  // Fails for an odd face size: a width of 41 halves to 20, and two steps would then leave a gap
  // of one pixel.
  Check(ctx, g.StepX() * 2 == FW && g.StepY() * 2 == FH, "the faces are not two half-steps wide and high");
  {
    // The hover frame the settings preview draws must lie on the middle face.
    const int px = (g.PreviewW - g.TilePreviewW) / 2, py = (g.PreviewH - g.TilePreviewH) / 2;
    Check(ctx, px >= 0 && py >= 0, "the tile-set preview is larger than the preview background");
    // The centred preview starts at (62, 9), so the middle face is at 62 + 8 + 40 = 110 and 9 + 10
    // + 52 = 71. Changing a preview size or face position means changing the hover position with
    // it.
    Check(ctx, px + g.PreviewFaceX + FW == g.PreviewHoverX && py + g.PreviewFaceY + FH == g.PreviewHoverY,
          "the settings preview's hover frame misses the preview's middle tile");
    // The height fits exactly: 10 + 3 * 52 + 8 = 174. The left border is exact too, as the first
    // body starts at 8 - 8 = 0.
    Check(ctx, g.PreviewFaceX + 3 * FW <= g.TilePreviewW && g.PreviewFaceY + 3 * FH + g.Depth + g.Shadow <= g.TilePreviewH &&
                   g.PreviewFaceX + g.BodyOffsetX() >= 0,
          "the preview tiles do not fit the tile-set preview");
  }
  // No picture may hold the colour key by accident where it is not meant.
  for (int y = 0; y < 10 * FH; ++y)
    for (int x = 0; x < faces.Width(); ++x) {
      const auto p = faces.Get(x, y);
      // The summed channel distance from magenta; plain ivory is at 8 + 241 + 33 = 282. The scan
      // stops above the miniature, whose magenta is intended.
      if (std::abs(p.R - 255) + p.G + std::abs(p.B - 255) < 60) {
        Check(ctx, false, "a face cell is nearly magenta at " + std::to_string(x) + "," + std::to_string(y));
        // Ends the outer loop as well, so one bad area gives a single message instead of one for
        // each pixel.
        y = 10 * FH;
        break;
      }
    }

  // Files.
  ctx.WriteDataFile("TileSets\\MahJongg.KQG", EncodeJpeg(faces.FlatRgb({128, 128, 128, 255}), faces.Width(), faces.Height(), 96));
  // Symbols have real transparency, so they go out as a colour file and a mask file. ColourRgb
  // spreads the ink colours past the outlines, which keeps JPEG blur from darkening the edges.
  ctx.WriteDataFile("TileSets\\MahJonggSymb.KQG", EncodeJpeg(symbols.ColourRgb(), symbols.Width(), symbols.Height(), 96));
  ctx.WriteDataFile("TileSets\\MahJonggSymba.KQG", EncodeJpeg(symbols.MaskRgb(), symbols.Width(), symbols.Height(), 96));
  ctx.WriteDataFile("TileSets\\DefaultF.KQB", EncodeBmp(bodyColour.FlatRgb({0, 0, 0, 255}), bodyColour.Width(), bodyColour.Height()));
  for (int s = 0; s < 3; ++s) {
    // All three masks belong to the one colour file DefaultF, so a difference in size would
    // misplace the frames.
    const auto& m = *bodyMasks[static_cast<std::size_t>(s)];
    Check(ctx, m.Width() == bodyColour.Width() && m.Height() == bodyColour.Height(), "a body mask differs in size from its picture");
    ctx.WriteDataFile("TileSets\\Default" + std::to_string(s) + "FA.KQB", EncodeBmp(m.MaskRgb(), m.Width(), m.Height()));
    const auto& p = *previews[static_cast<std::size_t>(s)];
    ctx.WriteDataFile("TileSets\\Default" + std::to_string(s) + "PrA.KQB", EncodeBmp(p.MaskRgb(), p.Width(), p.Height()));
  }
  // The three preview masks share one colour picture as well. It comes from style 1, whose square
  // corners also have colour where the other styles round theirs off.
  ctx.WriteDataFile("TileSets\\MahJonggPr.KQB", EncodeBmp(previews[1]->ColourRgb(), g.TilePreviewW, g.TilePreviewH));
  // The patches are opaque with the magenta already set, so the ground colour given here does not
  // show.
  ctx.WriteDataFile("TileSets\\DefaultB.KQB", EncodeBmp(patches.FlatRgb({255, 0, 255, 255}), patches.Width(), patches.Height()));
  ctx.WriteDataFile("TileSets\\DefaultC.KQB", EncodeBmp(hover.ColourRgb(), hover.Width(), hover.Height()));
  ctx.WriteDataFile("TileSets\\DefaultCa.KQB", EncodeBmp(hover.MaskRgb(), hover.Width(), hover.Height()));
  ctx.WriteDataFile("TileSets\\DefaultP.KQB", EncodeBmp(mini.FlatRgb({255, 0, 255, 255}), mini.Width(), mini.Height()));
  ctx.WriteDataLines("TileSets\\MahJongg.crd", g.ConfigLines({0, 0}));

  // PNG keeps the alpha, so these copies show in one picture what the data files split into
  // colours and mask.
  DebugPng(faces, "faces");
  DebugPng(symbols, "symbols");
  DebugPng(*out.Body, "body0");
  DebugPng(*bodyMasks[2], "body2mask");
  DebugPng(patches, "patches");
  DebugPng(hover, "hover");
  DebugPng(*previews[0], "tilepreview");
  return out;
}

}  // namespace qc
