// The rich-text reader of the manual: ParseRtf, and the document laid out,
// measured and drawn.
#include <cairo.h>

#include <cstdlib>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "menus/widgets/RichText.h"

using namespace q;

namespace {
// Parses the input as rich text and requires valid UTF-8 in every run, then lays out, measures and
// draws small documents on an off-screen surface. ValidUtf8 decodes each character and refuses bad
// lead bytes, cut-off sequences, surrogates and values above 0x10FFFF.
bool ValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits tell how many bytes follow: 0xC3 >> 5 is 6, so one. A stray
    // continuation byte gives -1.
    const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0 || i + static_cast<std::size_t>(n) >= s.size()) return false;
    std::uint32_t cp = n == 0 ? c : n == 1 ? c & 0x1Fu : n == 2 ? c & 0x0Fu : c & 0x07u;
    for (int k = 1; k <= n; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((d >> 6) != 2) return false;
      // Each following byte adds six bits: C3 A4 gives (3 << 6) | 0x24 = 0xE4.
      cp = (cp << 6) | (d & 0x3Fu);
    }
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    i += static_cast<std::size_t>(n) + 1;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qf::Init();
  const std::string_view rtf(reinterpret_cast<const char*>(data), size);
  const TRichDocument doc = ParseRtf(rtf);
  for (const auto& p : doc.Paragraphs)
    for (const auto& r : p.Runs)
      if (!ValidUtf8(r.Text)) std::abort();
  if (size > 2000) return 0;  // the layout only for small documents (speed)
  TRichDefaults d;
  TRichLayout layout(doc, d, 300);
  const int h = layout.Height();
  if (h < 0) std::abort();
  (void)layout.LineTops();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 120);
  cairo_t* cr = cairo_create(surface);
  layout.Draw(cr, 0, 0, 0, 120);
  // Both cairo objects belong to this function; left alive, they would pile up over the runs.
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return 0;
}
