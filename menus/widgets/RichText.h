// Rich text of the menus (the manual, the information texts): our RTF subset
// read into a document, and its layout with Pango over cairo.
//
// The reader understands groups, \par, \line, \b, \i, \ul (\ulnone), \fs,
// \cf with \colortbl, \ql, \qc, \qr, \pard, \plain, \tab, \'hh (Windows-1252),
// \uN (with \ucN fallback characters skipped) and the escaped \\ \{ \} \~;
// every destination ({\* ...} groups and \fonttbl, \stylesheet, \info, \pict,
// \header, \footer and the like) is skipped, unknown control words are
// ignored. It never fails: a broken document gives what could be read.
//
// The layout wraps each paragraph to a width, measures it and draws any
// vertical range of it onto any cairo context (the panel's bitmap, a PDF page).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "menus/widgets/MenuPanel.h"
#include "platform/KeyMap.h"

typedef struct _cairo cairo_t;

namespace q {

struct TRichRun {
  std::string Text;  // UTF-8; "\n" a line break within the paragraph, "\t" a tab
  bool Bold = false, Italic = false, Underline = false;
  int HalfPoints = 24;        // font size in half points (\fs); 24 is 12 points
  bool HasColor = false;      // false: the box's text colour
  std::uint32_t Color = 0;    // 0xRRGGBB when HasColor
  bool operator==(const TRichRun&) const = default;
};

struct TRichParagraph {
  TAlignment Alignment = taLeft;
  // Plain: a line added as plain text, drawn in the box's own font,
  // boldness and alignment (its runs' styles are not used).
  bool Plain = false;
  std::vector<TRichRun> Runs;
  bool operator==(const TRichParagraph&) const = default;
};

struct TRichDocument {
  std::vector<TRichParagraph> Paragraphs;
  bool operator==(const TRichDocument&) const = default;
};

// Reads RTF (8-bit text; a document without "{\rtf" is read as plain text
// whose lines are paragraphs).
TRichDocument ParseRtf(std::string_view Rtf);
// A paragraph of plain 8-bit (Windows-1252) text.
TRichParagraph PlainParagraph(const std::string& Text);
// Windows-1252 to UTF-8 is Cp1252ToUtf8 of platform/KeyMap.h.

// What plain paragraphs and unstyled text use.
struct TRichDefaults {
  int FontSize = 10;  // points at 96 dpi, for plain paragraphs
  bool Bold = true;   // for plain paragraphs
  TAlignment Alignment = taLeft;
  std::uint32_t TextColor = 0xFFFFFF;  // 0xRRGGBB
  double Dpi = 96;    // points to the context's units (96: pixels; 72: PDF points)
};

// A document laid out for a width (in the context's units).
class TRichLayout {
 public:
  TRichLayout(const TRichDocument& Doc, const TRichDefaults& Defaults, int Width);
  ~TRichLayout();
  TRichLayout(const TRichLayout&) = delete;
  TRichLayout& operator=(const TRichLayout&) = delete;
  int Width() const { return width_; }
  int Height() const;  // of the whole document
  // The tops of the paragraphs' lines (for breaking pages between lines).
  std::vector<int> LineTops() const;
  // Draws the document's rows FromY (inclusive) .. ToY (exclusive) with row
  // FromY at (X, Y) of Cr; nothing outside that band is drawn.
  void Draw(cairo_t* Cr, double X, double Y, int FromY, int ToY) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
  int width_;
};

}  // namespace q
