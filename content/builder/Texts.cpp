// Language texts and the splash pictures of the data folder.
//
// The texts come from content/texts/<set>-<language>.txt (UTF-8, one text
// per line: its number and the text in double quotes) and are written as
// Windows-1252 text files with CR LF:
//   Langs\GAME0.txt, Langs\GAME1.txt and Langs\GAME.txt (= English)
//   Langs\SPLASH0.txt, Langs\SPLASH1.txt and Langs\SPLASH.txt (= English)
//
// What the game reads of the game set, line by line (a "label" is followed
// directly by a value, so it ends with exactly one blank):
//   0       the text for no record yet: the end of the mode description on
//           the main menu, the record line of the game selection
//   1       label before the record score           2   label before its holder
//   3       label before the music volume on the settings screen
//   4       label before the number of tiles (mode description, record line)
//   5 - 8   labels before the level, the aid, the variant and the rule in the
//           mode description
//   9 - 11  the names of the three levels
//   12 - 14 the aids: tiles with a partner marked, free tiles marked, none
//   15 - 17 the variants: plain, timed, hidden faces
//   18 - 19 the rules: matching pairs, sum of ten
//   20, 21  spare (not shown)
//   22      the last line of the information screen
//   23      spare (not shown)
//   24      label before the tile style on the settings screen's button
//   25 - 27 the names of the three tile styles
//   28      shown in place of a percentage when the music volume is 0
//   29      the miniature of a layout that cannot be loaded
//   30, 31  the quit question's second and third line when the game in
//           progress cannot be kept
//   32      the first line of the Quit button's hint then
// The splash set: lines 0 and 1, the message shown when the installation is
// incomplete.
//
// The splash pictures Splash\Start-l0.KQG, Splash\Start-l1.KQG and
// Splash\Start.KQG (= English) show the game's name and a loading line on the
// purple of the board "Purple".
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "content/builder/ArtImage.h"
#include "content/builder/ArtParts.h"
#include "content/builder/Builder.h"

namespace qc {

namespace {

enum class TLineKind { Text, Label, Spare };

constexpr TLineKind Tx = TLineKind::Text, Lb = TLineKind::Label, Sp = TLineKind::Spare;

// Kind of every line of the game set, by number (see the table above).
const std::vector<TLineKind> GameLineKinds{
    Tx,              // 0
    Lb, Lb, Lb, Lb,  // 1 - 4
    Lb, Lb, Lb, Lb,  // 5 - 8
    Tx, Tx, Tx,      // 9 - 11
    Tx, Tx, Tx,      // 12 - 14
    Tx, Tx, Tx,      // 15 - 17
    Tx, Tx,          // 18, 19
    Sp, Sp, Tx, Sp,  // 20 - 23
    Lb, Tx, Tx, Tx,  // 24 - 27
    Tx,              // 28
    Tx, Tx, Tx, Tx,  // 29 - 32
};
const std::vector<TLineKind> SplashLineKinds{Tx, Tx};

struct TLanguage {
  int Number;
  const char* Suffix;  // of the source files
};
constexpr TLanguage Languages[] = {{0, "en"}, {1, "de"}};

// Windows-1252 byte of a code point; -1 when it has none.
int Cp1252Of(std::uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  static const std::uint32_t high[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
                                         0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
  for (int i = 0; i < 32; ++i)
    if (high[i] == cp && cp != 0) return 0x80 + i;
  return -1;
}

// UTF-8 to Windows-1252; false (with Why) on a bad sequence or a character
// the code page lacks.
bool ToCp1252(const std::string& utf8, std::string& out, std::string& why) {
  out.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    std::uint32_t cp;
    std::size_t n;
    if (b0 < 0x80) {
      cp = b0;
      n = 1;
    } else if ((b0 & 0xE0) == 0xC0) {
      cp = b0 & 0x1F;
      n = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0F;
      n = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
      cp = b0 & 0x07;
      n = 4;
    } else {
      why = "a byte that is not UTF-8";
      return false;
    }
    if (i + n > utf8.size()) {
      why = "a UTF-8 sequence cut short";
      return false;
    }
    for (std::size_t k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(utf8[i + k]);
      if ((b & 0xC0) != 0x80) {
        why = "a broken UTF-8 sequence";
        return false;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    const int c = Cp1252Of(cp);
    if (c < 0) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
      why = std::string("a character Windows-1252 does not have (") + hex + ")";
      return false;
    }
    if (c < 32 || c == 127) {
      why = "a control character";
      return false;
    }
    out.push_back(static_cast<char>(c));
    i += n;
  }
  return true;
}

// Reads one source file; every broken rule goes to ctx.Fail. The result has
// the texts in Windows-1252, one per line number.
std::vector<std::string> ReadTextSource(TBuildContext& ctx, const std::string& file,
                                        const std::vector<TLineKind>& kinds) {
  std::vector<std::string> out;
  const std::string path = (ctx.SourceDir() / "texts" / file).string();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ctx.Fail("texts: " + path + " is missing");
    return out;
  }
  std::string line;
  int row = 0;
  while (std::getline(in, line)) {
    ++row;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = "texts/" + file + ":" + std::to_string(row) + ": ";
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] == '#') continue;
    std::size_t p = first;
    int number = 0, digits = 0;
    while (p < line.size() && line[p] >= '0' && line[p] <= '9' && digits < 4) {
      number = number * 10 + (line[p] - '0');
      ++p;
      ++digits;
    }
    const std::size_t open = line.find('"', p);
    const std::size_t close = line.rfind('"');
    if (digits == 0 || p >= line.size() || line[p] != ' ' || open == std::string::npos || close == open ||
        line.find_first_not_of(' ', p) != open || close + 1 != line.size()) {
      ctx.Fail(where + "expected: number, blank, text in double quotes");
      return {};
    }
    if (number != static_cast<int>(out.size())) {
      // One report is enough: every later number would slip as well.
      ctx.Fail(where + "line number " + std::to_string(number) + " where " + std::to_string(out.size()) +
               " is due");
      return {};
    }
    std::string text, why;
    if (!ToCp1252(line.substr(open + 1, close - open - 1), text, why)) {
      ctx.Fail(where + why);
      text.clear();
    }
    out.push_back(text);
  }
  if (out.size() != kinds.size()) {
    ctx.Fail("texts/" + file + ": " + std::to_string(out.size()) + " lines where the game reads " +
             std::to_string(kinds.size()));
    return out;
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::string& t = out[i];
    const std::string where = "texts/" + file + ", line " + std::to_string(i) + ": ";
    if (!t.empty() && t.front() == ' ') ctx.Fail(where + "starts with a blank");
    switch (kinds[i]) {
      case TLineKind::Label:
        if (t.size() < 2 || t.back() != ' ' || t[t.size() - 2] == ' ')
          ctx.Fail(where + "a label must end with exactly one blank (a value follows it)");
        break;
      case TLineKind::Text:
        if (t.empty()) ctx.Fail(where + "the game shows this line: it must not be empty");
        if (!t.empty() && t.back() == ' ') ctx.Fail(where + "ends with a blank");
        break;
      case TLineKind::Spare:
        if (!t.empty() && t.back() == ' ') ctx.Fail(where + "ends with a blank");
        break;
    }
  }
  return out;
}

void BuildTextSet(TBuildContext& ctx, const std::string& set, const std::string& stem,
                  const std::vector<TLineKind>& kinds) {
  for (const TLanguage& lang : Languages) {
    const std::vector<std::string> lines = ReadTextSource(ctx, set + "-" + lang.Suffix + ".txt", kinds);
    if (lines.size() != kinds.size()) continue;
    ctx.WriteDataLines("Langs\\" + stem + std::to_string(lang.Number) + ".txt", lines);
    if (lang.Number == 0) ctx.WriteDataLines("Langs\\" + stem + ".txt", lines);
  }
}

// ---------------------------------------------------------------- splash

constexpr int SplashW = 400, SplashH = 240;
constexpr std::uint32_t Gold = 0xF0C860, GoldDeep = 0xB08A30, ValueInk = 0xFFF4D6, LabelInk = 0xC9B8E6;

// A small tile seen from above, with its side and a coloured mark.
void SmallTile(cairo_t* cr, double x, double y, double angle, std::uint32_t mark) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  SetRgb(cr, 0x000000, 0.35);
  RoundedRect(cr, -13, -15, 30, 38, 4);
  cairo_fill(cr);
  SetRgb(cr, 0xB89A6A);
  RoundedRect(cr, -15, -19, 30, 38, 4);
  cairo_fill(cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, -22, 0, 16);
  cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.98, 0.93);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.90, 0.85, 0.74);
  cairo_set_source(cr, p);
  RoundedRect(cr, -17, -22, 30, 38, 4);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  SetRgb(cr, mark);
  cairo_arc(cr, -2, -3, 7, 0, 2 * M_PI);
  cairo_set_line_width(cr, 3.0);
  cairo_stroke(cr);
  cairo_arc(cr, -2, -3, 2.2, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_restore(cr);
}

TArtImage DrawSplash(const char* loading) {
  TArtImage img(SplashW, SplashH);
  cairo_t* cr = img.Context();
  // The board's purple, lighter in the middle, with its faint wave scales.
  cairo_pattern_t* p = cairo_pattern_create_radial(SplashW / 2.0, SplashH / 2.0, 20, SplashW / 2.0, SplashH / 2.0, 260);
  cairo_pattern_add_color_stop_rgb(p, 0, 0x5A / 255.0, 0x36 / 255.0, 0x7E / 255.0);
  cairo_pattern_add_color_stop_rgb(p, 1, 0x24 / 255.0, 0x12 / 255.0, 0x38 / 255.0);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  SetRgb(cr, 0xFFFFFF, 0.04);
  cairo_set_line_width(cr, 1.2);
  for (int row = 0; row < 14; ++row)
    for (int col = 0; col < 12; ++col) {
      const double cx = col * 40 + (row % 2) * 20, cy = row * 20;
      for (int k = 1; k <= 3; ++k) {
        cairo_arc(cr, cx, cy, k * 6.5, M_PI, 2 * M_PI);
        cairo_stroke(cr);
      }
    }
  // A gold frame.
  SetRgb(cr, GoldDeep);
  cairo_set_line_width(cr, 1.0);
  RoundedRect(cr, 8.5, 8.5, SplashW - 17, SplashH - 17, 10);
  cairo_stroke(cr);
  SetRgb(cr, Gold);
  cairo_set_line_width(cr, 2.0);
  RoundedRect(cr, 5, 5, SplashW - 10, SplashH - 10, 12);
  cairo_stroke(cr);
  // Three tiles above the name.
  SmallTile(cr, SplashW / 2.0 - 42, 58, -0.12, 0x2E7D4F);
  SmallTile(cr, SplashW / 2.0, 52, 0.0, 0xB3261E);
  SmallTile(cr, SplashW / 2.0 + 42, 58, 0.12, 0x1F4E9C);
  // The name, outlined and shadowed like the board's banners.
  const double ty = 128;
  SetRgb(cr, 0x120818, 0.85);
  CentredText(cr, FontSerif, true, 52, "Quillory", SplashW / 2.0, ty, 4.0);
  SetRgb(cr, 0x000000, 0.5);
  CentredText(cr, FontSerif, true, 52, "Quillory", SplashW / 2.0 + 2, ty + 3);
  SetRgb(cr, Gold);
  CentredText(cr, FontSerif, true, 52, "Quillory", SplashW / 2.0, ty);
  // A thin rule, then the loading line.
  SetRgb(cr, Gold, 0.6);
  cairo_rectangle(cr, SplashW / 2.0 - 110, 168, 220, 1);
  cairo_fill(cr);
  SetRgb(cr, ValueInk);
  CentredText(cr, FontSans, true, 15, loading, SplashW / 2.0, 193);
  SetRgb(cr, LabelInk, 0.8);
  for (int i = 0; i < 3; ++i) {
    cairo_arc(cr, SplashW / 2.0 - 12 + i * 12, 214, 2.2, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  return img;
}

void BuildSplash(TBuildContext& ctx) {
  struct {
    int Lang;
    const char* Loading;
  } const splashes[] = {{0, "Loading\u2026"}, {1, "Wird geladen \u2026"}};
  for (const auto& s : splashes) {
    {
      // The loading line must fit inside the frame.
      const TArtImage probe(1, 1);
      cairo_t* cr = probe.Context();
      double w = 0, h = 0;
      TextInk(cr, FontSans, true, 15, s.Loading, w, h);
      cairo_destroy(cr);
      if (w > SplashW - 40) ctx.Fail("splash: the loading line of language " + std::to_string(s.Lang) + " is too wide");
    }
    const TArtImage img = DrawSplash(s.Loading);
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(img.FlatRgb({0, 0, 0, 255}), SplashW, SplashH, 92);
    ctx.WriteDataFile("Splash\\Start-l" + std::to_string(s.Lang) + ".KQG", jpeg);
    if (s.Lang == 0) ctx.WriteDataFile("Splash\\Start.KQG", jpeg);
    DebugPng(img, "splash" + std::to_string(s.Lang));
  }
}

}  // namespace

void BuildTexts(TBuildContext& ctx) {
  BuildTextSet(ctx, "game", "GAME", GameLineKinds);
  BuildTextSet(ctx, "splash", "SPLASH", SplashLineKinds);
  BuildSplash(ctx);
  ReleaseArtCaches();
}

}  // namespace qc
