#include "content/builder/ArtImage.h"

#include <fontconfig/fontconfig.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/Stream.h"
#include "services/u_ConvJPGBMP.h"

namespace qc {

// cairo hands back an error surface instead of null, so only its status tells that the creation
// failed. A new surface starts fully transparent.
TArtImage::TArtImage(int w, int h) : w_(w), h_(h), s_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {
  if (cairo_surface_status(s_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot make a picture");
}

TArtImage::~TArtImage() {
  if (s_) cairo_surface_destroy(s_);
}

// The source keeps its size but loses its surface, so the surface is destroyed once; no pixel of a
// moved-from picture may be read.
TArtImage::TArtImage(TArtImage&& o) noexcept : w_(o.w_), h_(o.h_), s_(o.s_) { o.s_ = nullptr; }

// Neither Get nor Set checks its range: x and y must lie inside the picture. The flush makes
// finished cairo drawing visible in memory.
TArtImage::TPixel TArtImage::Get(int x, int y) const {
  cairo_surface_flush(s_);
  const auto* row = cairo_image_surface_get_data(s_) + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s_);
  // ARGB32 is one native-endian 32-bit word with alpha on top, so reading the whole word works
  // with either byte order.
  std::uint32_t v;
  std::memcpy(&v, row + x * 4, 4);
  const std::uint8_t a = static_cast<std::uint8_t>(v >> 24);
  // Divides the premultiplied value by alpha, rounded: 64 at alpha 128 gives (16320 + 64) / 128 =
  // 128. Alpha 0 has no colour and would divide by zero.
  auto un = [a](std::uint32_t c) -> std::uint8_t {
    if (a == 0) return 0;
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
  };
  return {un((v >> 16) & 255), un((v >> 8) & 255), un(v & 255), a};
}

void TArtImage::Set(int x, int y, TPixel p) {
  cairo_surface_flush(s_);
  auto* row = cairo_image_surface_get_data(s_) + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s_);
  // Premultiplies with rounding: 128 at alpha 128 is stored as 64, which Get turns back into 128.
  // Low alpha loses colour: 200 at alpha 1 is stored as 1 and read back as 255.
  auto pm = [&](std::uint8_t c) -> std::uint32_t { return (static_cast<std::uint32_t>(c) * p.A + 127) / 255; };
  const std::uint32_t v = (static_cast<std::uint32_t>(p.A) << 24) | (pm(p.R) << 16) | (pm(p.G) << 8) | pm(p.B);
  std::memcpy(row + x * 4, &v, 4);
  // Tells cairo that the pixels changed behind its back; without it later drawing could use stale
  // contents.
  cairo_surface_mark_dirty(s_);
}

std::vector<std::uint8_t> TArtImage::ColourRgb(TPixel fill) const {
  const int n = w_ * h_;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(n) * 3);
  std::vector<std::uint8_t> known(static_cast<std::size_t>(n), 0);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const TPixel p = Get(x, y);
      const std::size_t i = static_cast<std::size_t>(y) * w_ + x;
      // Even the faintest pixel counts as drawn and keeps its own colour.
      if (p.A > 0) {
        rgb[i * 3] = p.R, rgb[i * 3 + 1] = p.G, rgb[i * 3 + 2] = p.B;
        known[i] = 1;
      }
    }
  // A few rounds of growing the drawn colours into the empty pixels.
  for (int round = 0; round < 4; ++round) {
    // A round reads the old flags and writes the new ones. So the colour grows by one pixel a
    // round in all eight directions, instead of running along the scan order.
    std::vector<std::uint8_t> next = known;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * w_ + x;
        if (known[i]) continue;
        int sum[3] = {0, 0, 0}, cnt = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
            const std::size_t j = static_cast<std::size_t>(ny) * w_ + nx;
            if (!known[j]) continue;
            for (int c = 0; c < 3; ++c) sum[c] += rgb[j * 3 + c];
            ++cnt;
          }
        if (cnt) {
          for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = static_cast<std::uint8_t>(sum[c] / cnt);
          next[i] = 1;
        }
      }
    known.swap(next);
  }
  // Pixels more than four steps from anything drawn, or all of them in an empty picture, take the
  // fill.
  for (int i = 0; i < n; ++i)
    if (!known[static_cast<std::size_t>(i)]) {
      rgb[static_cast<std::size_t>(i) * 3] = fill.R;
      rgb[static_cast<std::size_t>(i) * 3 + 1] = fill.G;
      rgb[static_cast<std::size_t>(i) * 3 + 2] = fill.B;
    }
  return rgb;
}

std::vector<std::uint8_t> TArtImage::FlatRgb(TPixel back) const {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w_) * h_ * 3);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const TPixel p = Get(x, y);
      const std::size_t i = (static_cast<std::size_t>(y) * w_ + x) * 3;
      // Rounded blend over the opaque ground; back.A plays no part. 200 at alpha 128 over 100
      // gives (25600 + 12700 + 127) / 255 = 150.
      auto mix = [&](int c, int b) { return static_cast<std::uint8_t>((c * p.A + b * (255 - p.A) + 127) / 255); };
      rgb[i] = mix(p.R, back.R), rgb[i + 1] = mix(p.G, back.G), rgb[i + 2] = mix(p.B, back.B);
    }
  return rgb;
}

std::vector<std::uint8_t> TArtImage::MaskRgb() const {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w_) * h_ * 3);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const std::uint8_t a = Get(x, y).A;
      const std::size_t i = (static_cast<std::size_t>(y) * w_ + x) * 3;
      rgb[i] = rgb[i + 1] = rgb[i + 2] = a;
    }
  return rgb;
}

void TArtImage::Paste(const TArtImage& src, int sx, int sy, int w, int h, int x, int y) {
  cairo_t* cr = Context();
  // SOURCE replaces the target, alpha included, instead of blending. The clip is needed because
  // the paint would otherwise also replace everything outside the rectangle.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  // The offset puts source pixel (sx, sy) on (x, y).
  cairo_set_source_surface(cr, src.Surface(), x - sx, y - sy);
  cairo_paint(cr);
  cairo_destroy(cr);
}

void TArtImage::WritePng(const std::string& path) const { cairo_surface_write_to_png(s_, path.c_str()); }

std::vector<std::uint8_t> EncodeBmp(const std::vector<std::uint8_t>& rgb, int w, int h) {
  q::TMemoryStream s;
  q::WriteBmp24(s, rgb.data(), static_cast<unsigned>(w), static_cast<unsigned>(h));
  return std::move(s.Bytes);
}

bool WritePictureCopy(const std::vector<std::uint8_t>& Bytes, bool Jpeg, const std::string& Path) {
  q::TMemoryStream s(Bytes);
  try {
    if (Jpeg) q::ConvJPGToBMP(s);
  } catch (const std::exception&) {
    return false;
  }
  // A 24-bit bottom-up BMP image, as WriteBmp24 writes it.
  const std::vector<std::uint8_t>& b = s.Bytes;
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
  };
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || b[28] != 24 || b[29] != 0) return false;
  const std::uint32_t offset = u32(10), w = u32(18), h = u32(22);
  if (w == 0 || h == 0 || w > q::MaxJpegSide || h > q::MaxJpegSide) return false;
  const std::size_t rowBytes = (static_cast<std::size_t>(w) * 3 + 3) & ~static_cast<std::size_t>(3);
  if (offset < 54 || offset > b.size() || (b.size() - offset) / rowBytes < h) return false;
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h));
  bool written = false;
  if (cairo_surface_status(copy) == CAIRO_STATUS_SUCCESS) {
    std::uint8_t* data = cairo_image_surface_get_data(copy);
    const int stride = cairo_image_surface_get_stride(copy);
    for (std::uint32_t y = 0; y < h; ++y) {
      const std::uint8_t* row = b.data() + offset + static_cast<std::size_t>(h - 1 - y) * rowBytes;
      for (std::uint32_t x = 0; x < w; ++x) {
        const std::uint32_t v = 0xFF000000u | static_cast<std::uint32_t>(row[3 * x + 2]) << 16 |
                                static_cast<std::uint32_t>(row[3 * x + 1]) << 8 | row[3 * x];
        std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, &v, 4);
      }
    }
    cairo_surface_mark_dirty(copy);
    written = cairo_surface_write_to_png(copy, Path.c_str()) == CAIRO_STATUS_SUCCESS;
  }
  cairo_surface_destroy(copy);
  return written;
}

std::vector<std::uint8_t> EncodeJpeg(const std::vector<std::uint8_t>& rgb, int w, int h, int quality) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The error manager must be in place before jpeg_create_compress, which may already report
  // through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  // With a null buffer the library allocates one itself and leaves it to the caller, hence the
  // free after the copy.
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // Reads in_color_space, so that is set before; it also resets quality and sampling, so those are
  // set after.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  // Full-resolution colour: the faces' fine coloured strokes stay sharp.
  for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    // jpeg_write_scanlines moves next_scanline on, which ends the loop. The cast only satisfies
    // its non-const parameter.
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + static_cast<std::size_t>(c.next_scanline) * w * 3);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<std::uint8_t> out(buf, buf + size);
  jpeg_destroy_compress(&c);
  std::free(buf);
  return out;
}

std::string FindFontFile(const std::string& Family) {
  std::string file;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(Family.c_str()));
  if (!pat) return file;
  // Both substitutions have to be applied before FcFontMatch, which expects a completed pattern.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* m = FcFontMatch(nullptr, pat, &res);
  if (m) {
    FcChar8* fam = nullptr;
    FcChar8* path = nullptr;
    // The match is the closest installed font, so its first family name is compared exactly, case
    // included. Both strings belong to m and are copied before it is destroyed.
    if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch &&
        FcPatternGetString(m, FC_FILE, 0, &path) == FcResultMatch &&
        Family == reinterpret_cast<const char*>(fam))
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(m);
  }
  FcPatternDestroy(pat);
  return file;
}

void ReleaseArtCaches() {
  // cairo goes first, because its font caches still hold fontconfig objects that FcFini expects to
  // be released.
  cairo_debug_reset_static_data();
  FcFini();
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // A larger radius would make the corner arcs overlap. Only the path is added; the caller fills
  // or strokes it.
  r = std::min({r, w / 2, h / 2});
  // Keeps cairo from drawing a line from an earlier current point to the first arc. The arcs run
  // clockwise from the top right, and cairo joins them with the straight sides.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
  cairo_close_path(cr);
}

void SetRgb(cairo_t* cr, std::uint32_t rgb, double alpha) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, alpha);
}

namespace {
void SelectFont(cairo_t* cr, const std::string& family, bool bold, double size) {
  cairo_select_font_face(cr, family.c_str(), CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  // Without hinting and metric rounding, outlines and extents follow the size exactly instead of
  // snapping to whole pixels.
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}
}  // namespace

void TextInk(cairo_t* cr, const std::string& family, bool bold, double size, const std::string& utf8, double& w,
             double& h) {
  SelectFont(cr, family, bold, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, utf8.c_str(), &e);
  w = e.width;
  h = e.height;
}

double CentredText(cairo_t* cr, const std::string& family, bool bold, double size, const std::string& utf8,
                   double cx, double cy, double strokeWidth) {
  SelectFont(cr, family, bold, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, utf8.c_str(), &e);
  // The bearings lead from the text origin to the ink. With cx 50, width 20 and x_bearing 1 the
  // origin is at 39 and the ink runs from 40 to 60.
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
  cairo_text_path(cr, utf8.c_str());
  if (strokeWidth > 0) {
    // Keeps the path for the stroke, which thickens the glyphs by half its width on each side; the
    // returned width leaves that out.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, strokeWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
  return e.width;
}

}  // namespace qc
