// Our RTF subset read into a document, and its layout with Pango.
#include "menus/widgets/RichText.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace q {

namespace {

// Reads 8-bit RTF or plain text into paragraphs of styled UTF-8 runs, then turns each paragraph
// into a Pango layout stacked below the one before. In the parser, one loop splits the input into
// braces, control words and characters. Words change the current group's state, and characters are
// stamped with that state as they join the open paragraph, so a word affects later text and the
// colour table must come before its use. The layout constructor does all the shaping and measuring
// once; line tops and drawing just read the stored results.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Surrogate values have no valid UTF-8 form, and Pango expects valid UTF-8, so they become the
    // replacement character.
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
    // Example: 0x2014 gives 0xE2, 0x80, 0x94, from its top 4, middle 6 and low 6 bits.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    if (c > 0x10FFFF) c = 0xFFFD;
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// What a group saves at "{" and gets back at "}": the character and paragraph formatting, and also
// the reading modes Skip, ColorTable and UcSkip. The open paragraph and the finished colours live
// in the parser instead, so they survive the end of a group.
struct TState {
  bool Bold = false, Italic = false, Underline = false;
  int HalfPoints = 24;
  int ColorIndex = 0;
  TAlignment Align = taLeft;
  bool Skip = false;        // inside a destination
  bool ColorTable = false;  // inside \colortbl
  int UcSkip = 1;
};

bool IsDestination(const std::string& w) {
  static const char* const names[] = {
      "fonttbl", "stylesheet", "info", "pict", "header", "footer", "headerl", "headerr", "headerf",
      "footerl", "footerr", "footerf", "footnote", "object", "filetbl", "listtable", "listoverridetable",
      "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles",
      "datastore", "field", "fldinst", "pn", "pntext", "listtext", "nonshppict", "shp", "bkmkstart", "bkmkend",
      "author", "title", "subject", "operator", "comment", "company", "doccomm", "keywords", "mmathPr"};
  for (const char* n : names)
    if (w == n) return true;
  return false;
}

class TParser {
 public:
  explicit TParser(std::string_view s) : s_(s) {}

  TRichDocument Run() {
    std::vector<TState> stack;
    TState st;
    std::size_t i = 0;
    int pendingSkip = 0;  // fallback characters after \u
    while (i < s_.size()) {
      const char c = s_[i];
      if (c == '{') {
        stack.push_back(st);
        ++i;
        // A brace ends the fallback text even if fewer characters than announced were seen, so the
        // count can't eat text of another group.
        pendingSkip = 0;
        continue;
      }
      if (c == '}') {
        if (st.ColorTable) FinishColor(true);
        // A surplus "}" finds the stack empty and leaves the state as it is; reading goes on.
        if (!stack.empty()) {
          st = stack.back();
          stack.pop_back();
        }
        ++i;
        pendingSkip = 0;
        continue;
      }
      if (c == '\\') {
        ++i;
        if (i >= s_.size()) break;
        const char d = s_[i];
        if (std::isalpha(static_cast<unsigned char>(d))) {
          std::string word;
          while (i < s_.size() && std::isalpha(static_cast<unsigned char>(s_[i])) && word.size() < 32) word += s_[i++];
          while (i < s_.size() && std::isalpha(static_cast<unsigned char>(s_[i]))) ++i;
          bool hasNum = false;
          long num = 0;
          bool neg = false;
          if (i < s_.size() && s_[i] == '-') {
            neg = true;
            ++i;
          }
          int digits = 0;
          while (i < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i]))) {
            // Nine digits at most enter the value, so it stays below 10^9 and fits a 32-bit long.
            // Further digits are consumed but dropped, so they don't turn up as text.
            if (digits < 9) num = num * 10 + (s_[i] - '0');
            ++digits;
            ++i;
            hasNum = true;
          }
          if (neg) num = -num;
          if (i < s_.size() && s_[i] == ' ') ++i;  // the delimiter space belongs to the word
          Word(st, word, hasNum, num, pendingSkip);
          continue;
        }
        // Control symbols.
        ++i;
        if (d == '\'') {
          int v = 0, n = 0;
          while (n < 2 && i < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[i]))) {
            const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[i])));
            // Lower-casing first leaves two ranges to tell apart: "e9" gives 14 * 16 + 9 = 233.
            v = v * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
            ++n;
            ++i;
          }
          // A whole \'hh counts as one fallback character, which is why its digits are consumed
          // before this test.
          if (pendingSkip > 0) {
            --pendingSkip;
            continue;
          }
          if (n > 0) Char(st, Cp1252ToUnicode(static_cast<std::uint8_t>(v)));
        } else if (d == '*') {
          st.Skip = true;
        } else if (d == '~') {
          Char(st, 0xA0);
        } else if (d == '_') {
          Char(st, 0x2011);
        } else if (d == '-') {
          // optional hyphen: nothing
        } else if (d == '\\' || d == '{' || d == '}') {
          if (pendingSkip > 0)
            --pendingSkip;
          else
            Char(st, static_cast<unsigned char>(d));
        } else if (d == '\r' || d == '\n') {
          if (!st.Skip) EndParagraph(st);  // "\<newline>" is \par
        }
        continue;
      }
      ++i;
      // Raw line breaks in the source are not text, and being tested first they don't use up a
      // fallback character either.
      if (c == '\r' || c == '\n') continue;
      if (pendingSkip > 0) {
        --pendingSkip;
        continue;
      }
      // Within the table the one meaningful plain character is ";", which closes an entry; the
      // components arrive as control words through Word.
      if (st.ColorTable) {
        if (c == ';') FinishColor(false);
        continue;
      }
      Char(st, Cp1252ToUnicode(static_cast<std::uint8_t>(c)));
    }
    // Keeps a last paragraph that has no closing \par. Text that does end in \par gets no extra
    // empty paragraph here.
    if (!para_.Runs.empty()) EndParagraph(st);
    return std::move(doc_);
  }

 private:
  void Word(TState& st, const std::string& w, bool hasNum, long num, int& pendingSkip) {
    // Comes first so that words inside the table can't touch the text formatting.
    if (st.ColorTable) {
      if (w == "red") red_ = static_cast<int>(std::clamp(num, 0L, 255L));
      if (w == "green") green_ = static_cast<int>(std::clamp(num, 0L, 255L));
      if (w == "blue") blue_ = static_cast<int>(std::clamp(num, 0L, 255L));
      seen_ = true;
      return;
    }
    if (w == "colortbl") {
      st.ColorTable = true;
      st.Skip = true;
      colors_.clear();
      seen_ = false;
      red_ = green_ = blue_ = 0;
      return;
    }
    if (IsDestination(w)) {
      // No word switches Skip off again. It ends when "}" restores the state saved at the group's
      // start, and groups nested inside inherit it.
      st.Skip = true;
      return;
    }
    if (w == "uc") {
      st.UcSkip = static_cast<int>(std::clamp(num, 0L, 8L));
      return;
    }
    if (w == "u" && hasNum) {
      long v = num;
      // RTF writes the number as a signed 16-bit value, so code units above 32767 arrive negative:
      // -3913 becomes 61623, U+F0B7.
      if (v < 0) v += 65536;
      if (!st.Skip) Char(st, static_cast<char32_t>(std::clamp(v, 0L, 0xFFFFL)));
      pendingSkip = st.UcSkip;
      return;
    }
    if (st.Skip) return;
    // A switch without a number turns on: \b and \b1 start bold, \b0 ends it.
    const bool on = !hasNum || num != 0;
    if (w == "par") {
      EndParagraph(st);
    } else if (w == "line") {
      Char(st, '\n');
    } else if (w == "tab") {
      Char(st, '\t');
    } else if (w == "b") {
      st.Bold = on;
    } else if (w == "i") {
      st.Italic = on;
    } else if (w == "ul") {
      st.Underline = on;
    } else if (w == "ulnone") {
      st.Underline = false;
    } else if (w == "fs") {
      st.HalfPoints = hasNum ? static_cast<int>(std::clamp(num, 2L, 400L)) : 24;
    } else if (w == "cf") {
      st.ColorIndex = static_cast<int>(std::clamp(num, 0L, 1000L));
    } else if (w == "ql") {
      st.Align = taLeft;
    } else if (w == "qc") {
      st.Align = taCenter;
    } else if (w == "qr") {
      st.Align = taRight;
    } else if (w == "qj") {
      // Justified text is set flush left.
      st.Align = taLeft;
    } else if (w == "pard") {
      // Resets paragraph formatting, which here is the alignment; bold, size and colour stay until
      // \plain.
      st.Align = taLeft;
    } else if (w == "plain") {
      st.Bold = st.Italic = st.Underline = false;
      st.HalfPoints = 24;
      st.ColorIndex = 0;
    } else if (w == "emdash") {
      Char(st, 0x2014);
    } else if (w == "endash") {
      Char(st, 0x2013);
    } else if (w == "bullet") {
      Char(st, 0x2022);
    } else if (w == "lquote") {
      Char(st, 0x2018);
    } else if (w == "rquote") {
      Char(st, 0x2019);
    } else if (w == "ldblquote") {
      Char(st, 0x201C);
    } else if (w == "rdblquote") {
      Char(st, 0x201D);
    }
    // Any other word is ignored.
  }

  // Closes one colour entry, at ";" or at the end of the group.
  // "{\colortbl;\red255\green0\blue0;}" stores -1 and then 0xFF0000, so \cf1 is red. The "}" adds
  // nothing there because seen_ was cleared, but an entry lacking its final ";" is still kept.
  void FinishColor(bool atGroupEnd) {
    if (atGroupEnd && !seen_) return;
    // An entry without values (the leading ";") is the "automatic" colour.
    colors_.push_back(seen_ ? static_cast<std::int64_t>((red_ << 16) | (green_ << 8) | blue_) : -1);
    seen_ = false;
    red_ = green_ = blue_ = 0;
  }

  void Char(TState& st, char32_t c) {
    if (st.Skip) return;
    // Set again with every character, so the alignment in force at the paragraph's last character
    // wins for the whole paragraph.
    para_.Alignment = st.Align;
    TRichRun r;
    r.Bold = st.Bold;
    r.Italic = st.Italic;
    r.Underline = st.Underline;
    r.HalfPoints = st.HalfPoints;
    // Index 0, an index beyond the table and an automatic entry (-1) leave HasColor false, so the
    // text takes the box's colour.
    if (st.ColorIndex > 0 && static_cast<std::size_t>(st.ColorIndex) < colors_.size() &&
        colors_[static_cast<std::size_t>(st.ColorIndex)] >= 0) {
      r.HasColor = true;
      r.Color = static_cast<std::uint32_t>(colors_[static_cast<std::size_t>(st.ColorIndex)]);
    }
    if (para_.Runs.empty() || !SameStyle(para_.Runs.back(), r)) para_.Runs.push_back(r);
    AppendUtf8(para_.Runs.back().Text, c);
  }

  // TRichRun's own == also compares Text, which would keep runs from merging. A new style field
  // must be added here too, or differing runs would be joined.
  static bool SameStyle(const TRichRun& a, const TRichRun& b) {
    return a.Bold == b.Bold && a.Italic == b.Italic && a.Underline == b.Underline && a.HalfPoints == b.HalfPoints &&
           a.HasColor == b.HasColor && a.Color == b.Color;
  }

  void EndParagraph(const TState& st) {
    // An empty paragraph had no character to set its alignment, so it takes the current one. It is
    // still stored and keeps its place as a blank line.
    if (para_.Runs.empty()) para_.Alignment = st.Align;
    doc_.Paragraphs.push_back(std::move(para_));
    para_ = TRichParagraph{};
  }

  // A view, not a copy: the caller's text must outlive the parser.
  std::string_view s_;
  TRichDocument doc_;
  TRichParagraph para_;
  std::vector<std::int64_t> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool seen_ = false;
};

}  // namespace

TRichParagraph PlainParagraph(const std::string& Text) {
  TRichParagraph p;
  p.Plain = true;
  TRichRun r;
  for (char c : Text) {
    if (c == '\r') continue;
    AppendUtf8(r.Text, Cp1252ToUnicode(static_cast<std::uint8_t>(c)));
  }
  if (!r.Text.empty()) p.Runs.push_back(std::move(r));
  return p;
}

TRichDocument ParseRtf(std::string_view Rtf) {
  std::size_t k = 0;
  while (k < Rtf.size() && std::isspace(static_cast<unsigned char>(Rtf[k]))) ++k;
  if (Rtf.substr(k, 5) != "{\\rtf") {
    TRichDocument d;
    std::size_t start = 0;
    while (start <= Rtf.size()) {
      std::size_t e = Rtf.find('\n', start);
      if (e == std::string_view::npos) e = Rtf.size();
      std::string line(Rtf.substr(start, e - start));
      // Drops the empty piece after a final newline: "a\nb\n" gives two paragraphs, while the
      // blank line in "a\n\nb" is kept.
      if (!(e == Rtf.size() && line.empty() && start > 0)) d.Paragraphs.push_back(PlainParagraph(line));
      start = e + 1;
    }
    // The loop runs once even for empty input and adds an empty paragraph, which is removed here.
    if (Rtf.empty()) d.Paragraphs.clear();
    return d;
  }
  return TParser(Rtf).Run();
}

// ------------------------------------------------------------------ layout

struct TRichLayout::TImpl {
  PangoFontMap* Map = nullptr;
  PangoContext* Ctx = nullptr;
  struct TPara {
    PangoLayout* Layout = nullptr;
    int Top = 0, Height = 0;
  };
  std::vector<TPara> Paras;
  int Total = 0;
  std::uint32_t TextColor = 0;
  // Owns one reference to each of these objects, released in the reverse order of their creation.
  ~TImpl() {
    for (auto& p : Paras)
      if (p.Layout) g_object_unref(p.Layout);
    if (Ctx) g_object_unref(Ctx);
    if (Map) g_object_unref(Map);
  }
};

namespace {
// Offsets are bytes into the layout's text, the end exclusive. The list takes ownership of the
// attribute, so callers must not free it.
void AddAttr(PangoAttrList* l, PangoAttribute* a, guint from, guint to) {
  a->start_index = from;
  a->end_index = to;
  pango_attr_list_insert(l, a);
}
}  // namespace

TRichLayout::TRichLayout(const TRichDocument& Doc, const TRichDefaults& D, int Width)
    : impl_(std::make_unique<TImpl>()), width_(std::max(1, Width)) {
  // A font map of our own: the layout does not depend on (or leak into) a shared default.
  impl_->Map = pango_cairo_font_map_new();
  impl_->Ctx = pango_font_map_create_context(impl_->Map);
  // Turns points into context units: 12 points are 16 units at 96 dpi and 12 at 72.
  pango_cairo_context_set_resolution(impl_->Ctx, D.Dpi);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(impl_->Ctx, fo);
  cairo_font_options_destroy(fo);
  impl_->TextColor = D.TextColor;
  int y = 0;
  for (const auto& para : Doc.Paragraphs) {
    PangoLayout* lay = pango_layout_new(impl_->Ctx);
    pango_layout_set_width(lay, width_ * PANGO_SCALE);
    pango_layout_set_wrap(lay, PANGO_WRAP_WORD_CHAR);
    {
      // Tab stops every 110 screen pixels (at 96 dpi), so a table of keys
      // and what they do lines up whatever the longest key's name.
      const int step = static_cast<int>(110.0 * D.Dpi / 96.0 + 0.5);
      PangoTabArray* tabs = pango_tab_array_new(8, TRUE);
      for (int k = 0; k < 8; ++k) pango_tab_array_set_tab(tabs, k, PANGO_TAB_LEFT, (k + 1) * step);
      pango_layout_set_tabs(lay, tabs);
      pango_tab_array_free(tabs);
    }
    const TAlignment al = para.Plain ? D.Alignment : para.Alignment;
    pango_layout_set_alignment(lay, al == taCenter ? PANGO_ALIGN_CENTER : al == taRight ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
    std::string text;
    PangoAttrList* attrs = pango_attr_list_new();
    PangoFontDescription* fd = pango_font_description_from_string("Liberation Sans");
    // Computed in half points, so odd sizes stay exact: 25 gives 12800 Pango units, 12.5 points.
    // This base font also gives an empty paragraph its height.
    pango_font_description_set_size(fd, (para.Plain ? D.FontSize * 2 : (para.Runs.empty() ? 24 : para.Runs.front().HalfPoints)) *
                                            PANGO_SCALE / 2);
    pango_font_description_set_weight(fd, para.Plain && D.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(lay, fd);
    pango_font_description_free(fd);
    for (const auto& r : para.Runs) {
      const auto from = static_cast<guint>(text.size());
      // Pango takes "\n" as the end of a paragraph, while U+2028 just breaks the line. It is three
      // bytes long, so the attribute offsets are measured on the converted text, not on r.Text.
      for (char c : r.Text) text += c == '\n' ? std::string("\xE2\x80\xA8") : std::string(1, c);
      const auto to = static_cast<guint>(text.size());
      if (para.Plain) continue;
      AddAttr(attrs, pango_attr_weight_new(r.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL), from, to);
      if (r.Italic) AddAttr(attrs, pango_attr_style_new(PANGO_STYLE_ITALIC), from, to);
      if (r.Underline) AddAttr(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), from, to);
      AddAttr(attrs, pango_attr_size_new(r.HalfPoints * PANGO_SCALE / 2), from, to);
      if (r.HasColor)
        AddAttr(attrs,
                pango_attr_foreground_new(static_cast<guint16>(((r.Color >> 16) & 255) * 257),
                                          static_cast<guint16>(((r.Color >> 8) & 255) * 257),
                                          static_cast<guint16>((r.Color & 255) * 257)),
                from, to);
    }
    pango_layout_set_text(lay, text.c_str(), static_cast<int>(text.size()));
    pango_layout_set_attributes(lay, attrs);
    pango_attr_list_unref(attrs);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(lay, &w, &h);
    // The layout's reference passes to Paras, and ~TImpl releases it.
    impl_->Paras.push_back({lay, y, h});
    y += h;
  }
  impl_->Total = y;
}

// Defined here, where TImpl is complete, as unique_ptr needs to delete it.
TRichLayout::~TRichLayout() = default;

int TRichLayout::Height() const { return impl_->Total; }

std::vector<int> TRichLayout::LineTops() const {
  std::vector<int> tops;
  for (const auto& p : impl_->Paras) {
    PangoLayoutIter* it = pango_layout_get_iter(p.Layout);
    // Even an empty layout has one line, so the body may run before the first advance.
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(it, nullptr, &logical);
      tops.push_back(p.Top + PANGO_PIXELS(logical.y));
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
  }
  return tops;
}

void TRichLayout::Draw(cairo_t* Cr, double X, double Y, int FromY, int ToY) const {
  if (ToY <= FromY) return;
  cairo_save(Cr);
  cairo_rectangle(Cr, X, Y, width_, ToY - FromY);
  cairo_clip(Cr);
  const std::uint32_t c = impl_->TextColor;
  for (const auto& p : impl_->Paras) {
    // Skips paragraphs wholly outside the band. One that crosses an edge is drawn whole and cut by
    // the clip: with FromY 250 and Y 40, a paragraph at Top 200 starts at -10 and its first 50
    // rows are hidden.
    if (p.Top + p.Height <= FromY || p.Top >= ToY) continue;
    cairo_set_source_rgb(Cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
    cairo_move_to(Cr, X, Y + p.Top - FromY);
    pango_cairo_show_layout(Cr, p.Layout);
  }
  cairo_restore(Cr);
}

}  // namespace q
