// Text on TBitmap32 through FreeType; fonts found through fontconfig. Faces
// are opened once per (name, boldness, height) and kept for the program's life.
#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <tuple>

#include "platform/Bitmap32.h"
#include "platform/Errors.h"

namespace q {

namespace {

struct TFontCache {
  FT_Library Library = nullptr;
  std::map<std::tuple<std::string, bool, int>, FT_Face> Faces;
  // Faces belong to the library, so they are released before it.
  ~TFontCache() {
    for (auto& [key, face] : Faces) FT_Done_Face(face);
    if (Library) FT_Done_FreeType(Library);
  }
};

TFontCache& Cache() {
  static TFontCache cache;
  return cache;
}

// Builds a pattern from family, weight and scalability and takes the file of the closest match.
// Fontconfig picks the nearest font it has, so a name that is not installed usually yields another
// family instead of an error.
std::string FindFontFile(const std::string& name, bool bold) {
  // A configuration of our own for the one look-up, given back afterwards, so
  // that fontconfig keeps nothing alive for the program's life.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) throw EGameError("Font configuration cannot be read");
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  // Both substitutions must precede the match: they add the configured aliases and the default
  // values that the matcher compares.
  FcConfigSubstitute(config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pat, &result);
  FcPatternDestroy(pat);
  std::string file;
  if (match) {
    FcChar8* f = nullptr;
    // The string belongs to match, so it is copied before match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch && f)
      file = reinterpret_cast<const char*>(f);
    FcPatternDestroy(match);
  }
  FcConfigDestroy(config);
  if (file.empty()) throw EGameError("No font found for \"" + name + "\"");
  return file;
}

// The cache owns the face returned, and callers must not free it. A face enters the map only once
// its size is set, so a failure is tried afresh next time and a hit needs no height check. Equal
// fonts share one face and its single glyph slot, which each character load overwrites.
FT_Face FaceFor(const TFont32& font) {
  TFontCache& c = Cache();
  const auto key = std::make_tuple(font.Name, font.Bold, font.Height);
  if (auto it = c.Faces.find(key); it != c.Faces.end()) return it->second;
  if (!c.Library && FT_Init_FreeType(&c.Library) != 0) {
    c.Library = nullptr;
    throw EGameError("FreeType cannot be started");
  }
  if (font.Height <= 0 || font.Height > 512)
    throw ERangeError("Font height " + std::to_string(font.Height) + " out of range");
  const std::string file = FindFontFile(font.Name, font.Bold);
  FT_Face face = nullptr;
  if (FT_New_Face(c.Library, file.c_str(), 0, &face) != 0)
    throw EGameError("Font file \"" + file + "\" cannot be opened");
  // A width of 0 means the same as the height.
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font.Height)) != 0) {
    FT_Done_Face(face);
    throw EGameError("Font \"" + file + "\" has no size " + std::to_string(font.Height));
  }
  c.Faces.emplace(key, face);
  return face;
}

}  // namespace

std::string FontFileName(const TFont32& Font) { return FindFontFile(Font.Name, Font.Bold); }

void TBitmap32::TextOut(int X, int Y, const std::string& Text) {
  FT_Face face = FaceFor(Font);
  // FreeType's metrics are in 64ths of a pixel: 832 >> 6 is 13.
  const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
  const TColor32 color = Font.Color;
  const int colorAlpha = AlphaOf(color);
  // Positions are kept in 64 bits so that long text or a start far outside the bitmap cannot
  // overflow before clipping.
  long long penX = X;
  for (unsigned char ch : Text) {
    // A character that cannot be loaded is skipped and takes no room; TextWidth treats it alike.
    if (FT_Load_Char(face, Cp1252ToUnicode(ch), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
      continue;
    const FT_GlyphSlot g = face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    const long long left = penX + g->bitmap_left;
    // Y is the top of the line and the baseline lies ascender below it. With Y 10, an ascender of
    // 13 and a glyph rising 9 above the baseline, its first row is 14.
    const long long top = static_cast<long long>(Y) + ascender - g->bitmap_top;
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      for (unsigned r = 0; r < bm.rows; ++r) {
        const long long py = top + r;
        if (py < 0 || py >= height_) continue;
        // pitch is negative when rows are stored bottom up, so the product has to be signed.
        const unsigned char* src = bm.buffer + static_cast<long>(r) * bm.pitch;
        TColor32* row = ScanLine(static_cast<int>(py));
        for (unsigned col = 0; col < bm.width; ++col) {
          const long long px = left + col;
          if (px < 0 || px >= width_) continue;
          // The glyph's coverage is scaled by the font colour's alpha: coverage 128 stays 128 at
          // alpha 255, and a fully transparent colour draws nothing.
          const int cover = Div255(src[col] * colorAlpha);
          if (cover == 0) continue;
          const TColor32 s = (color & 0x00FFFFFFu) | (static_cast<TColor32>(cover) << 24);
          const TColor32 d = row[px];
          const int da = AlphaOf(d);
          // Alpha only grows: 255 stays 255, and a clear pixel under cover 128 becomes 128.
          const int ra = da + Div255((255 - da) * cover);
          const int rr = RedOf(d) + Div255((static_cast<int>(RedOf(s)) - RedOf(d)) * cover);
          const int rg = GreenOf(d) + Div255((static_cast<int>(GreenOf(s)) - GreenOf(d)) * cover);
          const int rb = BlueOf(d) + Div255((static_cast<int>(BlueOf(s)) - BlueOf(d)) * cover);
          row[px] = (static_cast<TColor32>(ra) << 24) | (static_cast<TColor32>(rr) << 16) |
                    (static_cast<TColor32>(rg) << 8) | static_cast<TColor32>(rb);
        }
      }
    }
    // A blank such as a space has an empty box and reports no damage, but still moves the pen
    // below.
    if (bm.width > 0 && bm.rows > 0) {
      // Glyph boxes are far inside int range once cut to the bitmap.
      const long long l = std::clamp<long long>(left, 0, width_), t = std::clamp<long long>(top, 0, height_);
      const long long r = std::clamp<long long>(left + bm.width, 0, width_);
      const long long b = std::clamp<long long>(top + bm.rows, 0, height_);
      AddDamage({static_cast<int>(l), static_cast<int>(t), static_cast<int>(r), static_cast<int>(b)});
    }
    penX += g->advance.x >> 6;
  }
}

// Adds up the advances as TextOut does, each cut to whole pixels before the sum, so the result is
// how far TextOut's pen travels. Ink reaching past the last advance is not counted.
int TBitmap32::TextWidth(const std::string& Text) const {
  FT_Face face = FaceFor(Font);
  long long w = 0;
  for (unsigned char ch : Text)
    if (FT_Load_Char(face, Cp1252ToUnicode(ch), FT_LOAD_DEFAULT) == 0) w += face->glyph->advance.x >> 6;
  return static_cast<int>(w);
}

int TBitmap32::TextHeight(const std::string& Text) const {
  FT_Face face = FaceFor(Font);
  // The descender is negative below the baseline, so subtracting it adds its depth: 832 - (-192) =
  // 1024, or 16 pixels. The height is that of the font's line, the same for whatever text is
  // passed.
  return static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
}

}  // namespace q
