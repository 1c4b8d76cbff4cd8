// Menu scripts, the information texts, the manual, the menus' screen pictures
// and the partner-aid marker of the data folder.
//
// The menu scripts are generated from one structured description per screen
// (content/menus/screen<n>.txt): each block names its kind and control and
// gives only the values that differ from the defaults below; the generator
// writes every value line of the block in its fixed order, so no line count
// can slip. Texts differ per language through "en." and "de." keys; German is
// written in UTF-8 in the sources and stored as Windows-1252.
//
// Description syntax (a line starting with "#" is a comment):
//   screen <n>                                  first line
//   set | button <Name> | label <Name> | check <Name> | list <Name> |
//   image <Name> | track <Name> | rich <Name>    opens a block
//   action <phase> | commit <kind>              a line of its own
//   "  key value" (indented)                    a value of the open block;
//   "  en.key value" / "  de.key value"         the value of one language;
//   label lines: "  line text" (or en.line / de.line), one per caption line.
#include <cairo.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/builder/ArtImage.h"
#include "content/builder/Builder.h"
#include "content/builder/MenuScript.h"

namespace qc {

namespace {

std::string ReadSource(TBuildContext& ctx, const std::string& rel) {
  const std::filesystem::path p = ctx.SourceDir() / "menus" / rel;
  std::ifstream f(p, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

// The lines of a UTF-8 text converted to Windows-1252.
std::vector<std::string> Cp1252Lines(TBuildContext& ctx, const std::string& utf8, const std::string& where) {
  std::vector<std::string> lines;
  std::string cur;
  std::string text;
  try {
    text = Utf8ToCp1252(utf8);
  } catch (const std::exception& e) {
    ctx.Fail(where + ": " + e.what());
    return lines;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

// A screen picture: the panel's ground below its caption bar, our own look in
// the game's palette (cream ground, purple frame, a faint gold rule).
void WriteScreenPicture(TBuildContext& ctx, const std::string& logical, int w, int h) {
  TArtImage img(w, h);
  cairo_t* cr = img.Context();
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(p, 0, 0xF6 / 255.0, 0xEE / 255.0, 0xDE / 255.0);
  cairo_pattern_add_color_stop_rgb(p, 1, 0xE4 / 255.0, 0xD6 / 255.0, 0xBC / 255.0);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  SetRgb(cr, 0x5A2D6E);
  cairo_set_line_width(cr, 3.0);
  cairo_rectangle(cr, 1.5, 1.5, w - 3, h - 3);
  cairo_stroke(cr);
  SetRgb(cr, 0xC8A048, 0.8);
  cairo_set_line_width(cr, 1.0);
  cairo_rectangle(cr, 6.5, 6.5, w - 13, h - 13);
  cairo_stroke(cr);
  cairo_destroy(cr);
  ctx.WriteDataFile(logical, EncodeJpeg(img.FlatRgb({0, 0, 0, 255}), w, h, 92));
}

// The manual: an RTF source in UTF-8; every character above 127 becomes
// \'hh of its Windows-1252 byte (the German umlauts and sharp s), or \uN?
// when Windows-1252 has no byte for it.
std::string RtfFromUtf8(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::uint32_t cp = 0;
    const std::size_t n = DecodeUtf8(utf8, i, cp);
    i += n;
    const int b = Cp1252Byte(cp);
    char buf[16];
    if (b >= 0) {
      std::snprintf(buf, sizeof buf, "\\'%02x", b);
    } else {
      std::snprintf(buf, sizeof buf, "\\u%d?", static_cast<int>(cp > 32767 ? static_cast<std::int32_t>(cp) - 65536 : static_cast<std::int32_t>(cp)));
    }
    out += buf;
  }
  return out;
}

}  // namespace

void BuildMenus(TBuildContext& ctx) {
  // The screen pictures the scripts name.
  WriteScreenPicture(ctx, "Menu\\Large.KQG", LargePanelWidth, LargePanelHeight - PanelImageTop);
  WriteScreenPicture(ctx, "Menu\\Small.KQG", SmallPanelWidth, SmallPanelHeight - PanelImageTop);

  for (int screen : ShippedScreens) {
    const std::string src = "screen" + std::to_string(screen) + ".txt";
    TScreenDescription d;
    try {
      d = ParseScreenDescription(ReadSource(ctx, src), src);
    } catch (const std::exception& e) {
      ctx.Fail(e.what());
      continue;
    }
    if (d.Screen != screen) ctx.Fail(src + ": describes screen " + std::to_string(d.Screen));
    for (int lang = 0; lang < 2; ++lang) {
      std::vector<std::string> lines;
      try {
        lines = GenerateMenuScript(d, lang);
      } catch (const std::exception& e) {
        ctx.Fail(src + ": " + e.what());
        continue;
      }
      const std::string n = std::to_string(screen);
      ctx.WriteDataLines("Menu\\" + n + "-L" + std::to_string(lang) + ".txt", lines);
      if (lang == 0) ctx.WriteDataLines("Menu\\" + n + ".txt", lines);
    }
  }

  // The information texts: English is also the fallback.
  for (int lang = 0; lang < 2; ++lang) {
    const std::string src = "info" + std::to_string(lang) + ".txt";
    const auto lines = Cp1252Lines(ctx, ReadSource(ctx, src), src);
    ctx.WriteDataLines("Info\\info" + std::to_string(lang) + ".txt", lines);
    if (lang == 0) ctx.WriteDataLines("Info\\info.txt", lines);
  }
  // The manual in each language.
  for (int lang = 0; lang < 2; ++lang) {
    const std::string src = "manual" + std::to_string(lang) + ".rtf";
    ctx.WriteDataFile("Info\\manual" + std::to_string(lang) + ".rtf", Bytes(RtfFromUtf8(ReadSource(ctx, src))));
  }
  // New players start with the partner aid; screen 97 (after the name is
  // typed) offers to switch it off. Only the file's presence counts.
  ctx.WriteDataLines("Menu\\SP.TXT", {"partner aid on at the first start"});
  ReleaseArtCaches();
}

}  // namespace qc
