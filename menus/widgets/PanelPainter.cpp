// The painter of the menu panel: draws the model into the panel's bitmap,
// only where something changed since the last frame.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "menus/widgets/MenuPanel.h"
#include "menus/widgets/RichText.h"
#include "menus/widgets/WidgetsInternal.h"

namespace q {

// Turns the control model into pixels once per PanelOverlay call. That call first settles label
// sizes and the rich-text scroll range, then compares a signature string of each control with the
// one kept from the previous call and collects the old and new bounds of those that differ. The
// rectangles are cut to the panel, merged until none overlap, and each is composed in a scratch
// bitmap by Repaint before being copied into the panel's bitmap. A single TPainter, reached
// through P(), holds both bitmaps, the remembered signatures and bounds, and the cached rich-text
// layout that scrolling and drawing share.
std::vector<std::string> LabelLines(const std::string& Caption);  // MenuPanel.cpp

namespace {

// ------------------------------------------------------------------ canvas

// A bitmap standing for the panel rectangle starting at (OX, OY): drawing
// takes panel coordinates and is cut at the bitmap's edges.
struct TCanvas {
  TBitmap32& B;
  int OX, OY;

  // Moves a panel rectangle into bitmap coordinates and trims it. A rectangle wholly outside comes
  // back with Right below Left or Bottom below Top, so callers have to loop with < or test Width
  // and Height before using it.
  TRectI Cut(TRectI r) const {
    r.Left -= OX;
    r.Right -= OX;
    r.Top -= OY;
    r.Bottom -= OY;
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, B.Width());
    r.Bottom = std::min(r.Bottom, B.Height());
    return r;
  }
  void Fill(const TRectI& r0, TColor32 c) {
    const TRectI r = Cut(r0);
    // The max turns an inverted rectangle from Cut into an empty range; std::fill with its end
    // before its start would run out of the row.
    for (int y = r.Top; y < r.Bottom; ++y) std::fill(B.ScanLine(y) + r.Left, B.ScanLine(y) + std::max(r.Left, r.Right), c);
  }
  // Each pixel is tested against the bitmap here, so Disc and Line can walk their whole bounding
  // box without cutting it first.
  void Blend(int x, int y, TColor32 c, int a) {  // a 0..255
    x -= OX;
    y -= OY;
    if (x < 0 || y < 0 || x >= B.Width() || y >= B.Height() || a <= 0) return;
    TColor32& d = B.ScanLine(y)[x];
    auto mix = [&](int s, int dd) { return static_cast<std::uint8_t>(dd + Div255((s - dd) * std::min(a, 255))); };
    d = Color32(mix(RedOf(c), RedOf(d)), mix(GreenOf(c), GreenOf(d)), mix(BlueOf(c), BlueOf(d)));
  }
  // Right and Bottom are exclusive, so the last column and row drawn are Right - 1 and Bottom - 1
  // and the frame stays inside r.
  void Frame(const TRectI& r, TColor32 c) {
    Fill({r.Left, r.Top, r.Right, r.Top + 1}, c);
    Fill({r.Left, r.Bottom - 1, r.Right, r.Bottom}, c);
    Fill({r.Left, r.Top, r.Left + 1, r.Bottom}, c);
    Fill({r.Right - 1, r.Top, r.Right, r.Bottom}, c);
  }
  // The dark edges are drawn after the light ones, so they own the top-right and bottom-left
  // corner pixels.
  void Bevel(const TRectI& r, TColor32 light, TColor32 dark) {
    Fill({r.Left, r.Top, r.Right, r.Top + 1}, light);
    Fill({r.Left, r.Top, r.Left + 1, r.Bottom}, light);
    Fill({r.Left, r.Bottom - 1, r.Right, r.Bottom}, dark);
    Fill({r.Right - 1, r.Top, r.Right, r.Bottom}, dark);
  }
  void VGradient(const TRectI& r0, TColor32 a, TColor32 b) {
    // Dividing by the height less one lets the last row reach t = 255, the full end colour. The
    // 21-row caption bar gives h = 20, so row 10 has t = 127 and row 20 has 255. The max keeps a
    // one-row rectangle from dividing by zero.
    const int h = std::max(1, r0.Height() - 1);
    for (int y = r0.Top; y < r0.Bottom; ++y) {
      const int t = (y - r0.Top) * 255 / h;
      auto m = [&](int x0, int x1) { return static_cast<std::uint8_t>(x0 + Div255((x1 - x0) * t)); };
      Fill({r0.Left, y, r0.Right, y + 1}, Color32(m(RedOf(a), RedOf(b)), m(GreenOf(a), GreenOf(b)), m(BlueOf(a), BlueOf(b))));
    }
  }
  // An anti-aliased disc (or ring when Inner > 0) centred on (cx, cy).
  void Disc(double cx, double cy, double rOut, double rIn, TColor32 c) {
    // The box is one pixel wider than the radius on each side, to take in edge pixels that are
    // only partly covered.
    for (int y = static_cast<int>(cy - rOut - 1); y <= static_cast<int>(cy + rOut + 1); ++y)
      for (int x = static_cast<int>(cx - rOut - 1); x <= static_cast<int>(cx + rOut + 1); ++x) {
        // Distance is measured from the pixel's centre, hence the 0.5. Coverage falls from 1 to 0
        // over one pixel around the radius: with rOut 6.5, a pixel at distance 6 is fully covered
        // and one at distance 7 is not touched.
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        double cov = std::clamp(rOut - d + 0.5, 0.0, 1.0);
        // The inner edge fades the same way in reverse, and the smaller of the two coverages wins.
        // With rIn 5.2, a pixel at distance 5 gets 0.3, which is blended as 77 of 255.
        if (rIn > 0) cov = std::min(cov, std::clamp(d - rIn + 0.5, 0.0, 1.0));
        Blend(x, y, c, static_cast<int>(cov * 255 + 0.5));
      }
  }
  // A thick anti-aliased line segment.
  void Line(double x0, double y0, double x1, double y1, double w, TColor32 c) {
    const int l = static_cast<int>(std::floor(std::min(x0, x1) - w)), r = static_cast<int>(std::ceil(std::max(x0, x1) + w));
    const int t = static_cast<int>(std::floor(std::min(y0, y1) - w)), b = static_cast<int>(std::ceil(std::max(y0, y1) + w));
    // The floor on the squared length keeps the division below defined when both end points
    // coincide; the segment is then drawn as a dot.
    const double dx = x1 - x0, dy = y1 - y0, len2 = std::max(1e-9, dx * dx + dy * dy);
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        // u is the position along the segment of the point nearest to the pixel. Clamping it to
        // 0..1 measures pixels beyond an end from that end point, which gives the line round caps.
        const double u = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0);
        const double d = std::hypot(px - (x0 + u * dx), py - (y0 + u * dy));
        Blend(x, y, c, static_cast<int>(std::clamp(w / 2 - d + 0.5, 0.0, 1.0) * 255 + 0.5));
      }
  }
  // A filled triangle pointing up or down, centred in r.
  void Arrow(const TRectI& r, bool up, TColor32 c) {
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    // Four rows of 1, 3, 5 and 7 pixels. Both directions fill rows cy - 2 to cy + 1: an upward
    // arrow has its tip at cy - 2, a downward one at cy + 1.
    for (int k = 0; k < 4; ++k) {
      const int y = up ? cy - 2 + k : cy + 1 - k;
      Fill({cx - k, y, cx + k + 1, y + 1}, c);
    }
  }
  // The font belongs to the bitmap and keeps whatever was set last, so this and the two measuring
  // methods below set height and weight on every call instead of relying on an earlier one.
  void Text(int x, int y, const std::string& s, const TWidgetFont& f, TColor32 c) {
    B.Font.Height = FontPixels(f.Size);
    B.Font.Bold = f.Bold;
    B.Font.Color = c;
    B.TextOut(x - OX, y - OY, s);
  }
  int TextWidth(const std::string& s, const TWidgetFont& f) {
    B.Font.Height = FontPixels(f.Size);
    B.Font.Bold = f.Bold;
    return B.TextWidth(s);
  }
  int LineHeight(const TWidgetFont& f) {
    B.Font.Height = FontPixels(f.Size);
    B.Font.Bold = f.Bold;
    return B.TextHeight("Ag");
  }
};

// Edges are half-open: rectangles that merely touch, such as columns 0..10 and 10..20, do not
// intersect and are not merged.
bool Intersects(const TRectI& a, const TRectI& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}
TRectI Union(const TRectI& a, const TRectI& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}
// A negative d shrinks the rectangle. One less than two pixels wide then becomes inverted, which
// Fill draws as nothing.
TRectI Inflate(const TRectI& r, int d) { return {r.Left - d, r.Top - d, r.Right + d, r.Bottom + d}; }

// The rich box keeps its text 6 px off both sides and 3 px off top and bottom.
constexpr int RichMarginX = 6, RichMarginY = 3;
TRectI RichTextArea(const TRectI& box) {
  return {box.Left + RichMarginX, box.Top + RichMarginY, box.Right - RichMarginX, box.Bottom - RichMarginY};
}

// Being disabled outranks the font's own colour; otherwise normal stands in for system colours,
// clDefault among them.
TColor32 Ink(const TControl& c, TColor32 normal) {
  if (!c.Enabled) return pal::TextGrey;
  return FormColorToColor32(c.Font.Color, normal);
}

// ------------------------------------------------------------------ the state

struct TRichCache {
  // Together with the width of -1 this marks an entry that was not built yet; RichLayoutOf also
  // tests Layout itself for null.
  std::uint32_t Revision = ~0u;
  int Width = -1;
  TWidgetFont Font;
  TAlignment Alignment = taLeft;
  std::unique_ptr<TRichLayout> Layout;
};

// What the painter remembers between calls. Shown and LastRect decide between a full and a partial
// repaint. Sigs and Bounds are keyed by control address, so they depend on the controls staying
// where they are, as the members of MenuForm do.
struct TPainter {
  TBitmap32 Bitmap;
  // Reused by Repaint and resized only when the next rectangle has another size.
  TBitmap32 Scratch;
  bool Shown = false;
  TRectI LastRect;
  std::map<const TControl*, std::string> Sigs;
  std::map<const TControl*, TRectI> Bounds;
  std::string PanelSig;
  // A copy of the pixels and not just the pointer, because the source can be drawn into while its
  // address stays the same.
  TBitmap32 LastSource;  // Image1's source as last drawn
  const TBitmap32* LastSourcePtr = nullptr;
  TRichCache Rich;
};
TPainter& P() {
  static TPainter p;
  return p;
}

// ------------------------------------------------------------------ signatures

struct TSig {
  std::string s;
  // The closing bar keeps neighbouring numbers apart: 12 then 3 gives "12|3|", while 1 then 23
  // gives "1|23|".
  TSig& operator<<(long long v) {
    s += std::to_string(v);
    s += '|';
    return *this;
  }
  // The length goes first so that a caption containing bars or digits cannot run into the fields
  // around it: "a|1" is stored as "3:a|1".
  TSig& operator<<(const std::string& v) {
    s += std::to_string(v.size());
    s += ':';
    s += v;
    return *this;
  }
};

bool ImageSourceChanged(const TImage& i) {
  TPainter& p = P();
  const TBitmap32* src = i.Source;
  if (!src) return p.LastSourcePtr != nullptr;
  if (src != p.LastSourcePtr || src->Width() != p.LastSource.Width() || src->Height() != p.LastSource.Height()) return true;
  // An empty picture has no pixels to compare (and no pixel memory).
  const std::size_t bytes = static_cast<std::size_t>(src->Width()) * src->Height() * 4;
  return bytes != 0 && std::memcmp(src->Bits(), p.LastSource.Bits(), bytes) != 0;
}

// Anything that alters a control's look has to be reflected here, or the control keeps its old
// pixels until something else repaints that area. Hover and press state is included just for the
// kinds whose drawing depends on it. Bounds, visibility, enabled state and font apply to every
// kind.
std::string SigOf(TControl& c) {
  TSig g;
  const TPointerState& ptr = Pointer();
  g << static_cast<int>(c.Visible) << static_cast<int>(c.Enabled) << c.Left << c.Top << c.Width << c.Height
    << c.Font.Size << static_cast<int>(c.Font.Bold) << c.Font.Color;
  const bool hot = ptr.Hover == &c;
  const bool down = ptr.Captured == &c && ptr.PressedInside && ptr.Part == TPointerPart::Body;
  switch (c.Kind) {
    case TControlKind::Image: {
      auto& i = static_cast<TImage&>(c);
      // Only the presence of a source is recorded; its pixels are compared separately by
      // ImageSourceChanged.
      g << static_cast<long long>(i.Revision) << (i.Source ? 1 : 0);
      break;
    }
    case TControlKind::Label: {
      auto& l = static_cast<TLabel&>(c);
      g << l.Caption << static_cast<int>(l.Alignment);
      break;
    }
    case TControlKind::Button: {
      auto& b = static_cast<TButton&>(c);
      g << b.Caption << (hot ? 1 : 0) << (down ? 1 : 0);
      break;
    }
    case TControlKind::CheckRadioBox: {
      auto& b = static_cast<TCheckRadioBox&>(c);
      g << b.Caption << (b.Radio ? 1 : 0) << (b.Checked() ? 1 : 0) << (hot ? 1 : 0);
      break;
    }
    case TControlKind::ListBox: {
      auto& l = static_cast<TListBox&>(c);
      // Selection and scroll position are not listed here, so a redraw after either changes
      // depends on Revision() having moved.
      g << static_cast<long long>(l.Revision()) << l.ItemHeight << static_cast<int>(l.Alignment) << (hot ? 1 : 0);
      break;
    }
    case TControlKind::TrackBar: {
      auto& t = static_cast<TTrackBar&>(c);
      g << t.MinValue() << t.MaxValue() << t.Value() << (hot ? 1 : 0);
      break;
    }
    case TControlKind::RichEdit: {
      auto& r = static_cast<TRichEdit&>(c);
      g << static_cast<long long>(r.Revision()) << r.ScrollY << r.Color << static_cast<int>(r.Alignment);
      break;
    }
    case TControlKind::ScrollBar: {
      auto& s = static_cast<TScrollBar&>(c);
      g << s.Position << s.Max << s.PageSize << (ptr.Captured == &c ? static_cast<int>(ptr.Part) : 0);
      break;
    }
    case TControlKind::Panel:
      break;
  }
  // A member of a local object is not moved implicitly on return, so the move is spelled out to
  // spare a copy of the string.
  return std::move(g.s);
}

// ------------------------------------------------------------------ controls

void DrawImage(TCanvas& cv, const TImage& i) {
  const TBitmap32& src = i.Shown();
  const int w = std::min(i.Width, src.Width()), h = std::min(i.Height, src.Height());
  const TRectI r = cv.Cut({i.Left, i.Top, i.Left + w, i.Top + h});
  for (int y = r.Top; y < r.Bottom; ++y) {
    // Maps a canvas row back to a picture row. With the canvas starting at panel row 30 and the
    // image at row 21, canvas row 0 reads picture row 9.
    const TColor32* s = src.ScanLine(y + cv.OY - i.Top) + (r.Left + cv.OX - i.Left);
    TColor32* d = cv.B.ScanLine(y) + r.Left;
    // The source's alpha is overridden with 255, so a picture is copied as opaque and not blended.
    for (int x = r.Left; x < r.Right; ++x) *d++ = *s++ | 0xFF000000u;
  }
}

void DrawLabel(TCanvas& cv, const TLabel& l) {
  const TColor32 ink = Ink(l, pal::Text);
  const int lh = cv.LineHeight(l.Font);
  int y = l.Top;
  for (const auto& line : LabelLines(l.Caption)) {
    int x = l.Left;
    if (l.Alignment != taLeft) {
      const int w = cv.TextWidth(line, l.Font);
      // A line wider than the label gives a negative remainder and starts left of the label's own
      // edge.
      x = l.Alignment == taCenter ? l.Left + (l.Width - w) / 2 : l.Left + l.Width - w;
    }
    // A label draws only within its bounds.
    if (y >= l.Top + l.Height && !l.AutoSize) break;
    cv.Text(x, y, line, l.Font, ink);
    y += lh;
  }
}

void DrawButton(TCanvas& cv, const TButton& b) {
  const TPointerState& ptr = Pointer();
  const bool hot = b.Enabled && ptr.Hover == &b;
  const bool down = b.Enabled && ptr.Captured == &b && ptr.PressedInside && ptr.Part == TPointerPart::Body;
  const TRectI r = b.BoundsRect();
  const TColor32 fill = !b.Enabled ? pal::ButtonOff : down ? pal::ButtonDown : hot ? pal::ButtonHot : pal::Button;
  cv.Fill(Inflate(r, -1), fill);
  // Lightens the upper half and fades into fill, so it joins the plain lower half without a step.
  // The min calls stop the lighter channels from overflowing past 255.
  cv.VGradient({r.Left + 1, r.Top + 1, r.Right - 1, r.Top + std::max(1, r.Height() / 2)},
               down ? pal::ButtonDown : Color32(std::min(255, RedOf(fill) + 24), std::min(255, GreenOf(fill) + 18),
                                               std::min(255, BlueOf(fill) + 30)),
               fill);
  cv.Frame(r, hot ? pal::Gold : pal::FrameDark);
  if (!down) cv.Bevel(Inflate(r, -1), pal::FrameLight, pal::FrameDark);
  const int w = cv.TextWidth(b.Caption, b.Font);
  const int h = cv.LineHeight(b.Font);
  // A pressed button loses its bevel and its caption moves one pixel right and down, so it looks
  // sunk in.
  const int off = down ? 1 : 0;
  cv.Text(r.Left + (r.Width() - w) / 2 + off, r.Top + (r.Height() - h) / 2 + off, b.Caption, b.Font,
          b.Enabled ? FormColorToColor32(b.Font.Color, hot ? pal::Gold : pal::Text) : pal::TextGrey);
}

void DrawCheck(TCanvas& cv, const TCheckRadioBox& b) {
  const bool hot = b.Enabled && Pointer().Hover == &b;
  const int s = 13;
  const int bx = b.Left + 1, by = b.Top + (b.Height - s) / 2;
  const TColor32 rim = !b.Enabled ? pal::TextGrey : hot ? pal::Gold : pal::FrameLight;
  const TColor32 mark = b.Enabled ? pal::Gold : pal::TextGrey;
  if (b.Radio) {
    // Dividing by 2.0 matters: the centre of a 13-pixel circle lies at 6.5, the middle of its
    // seventh pixel, and integer division would put it off centre.
    const double cx = bx + s / 2.0, cy = by + s / 2.0;
    cv.Disc(cx, cy, s / 2.0, 0, pal::Field);
    cv.Disc(cx, cy, s / 2.0, s / 2.0 - 1.3, rim);
    if (b.Checked()) cv.Disc(cx, cy, 3.2, 0, mark);
  } else {
    cv.Fill({bx, by, bx + s, by + s}, pal::Field);
    cv.Frame({bx, by, bx + s, by + s}, rim);
    if (b.Checked()) {
      cv.Line(bx + 3, by + 6.5, bx + 5.5, by + 9.5, 2.2, mark);
      cv.Line(bx + 5.5, by + 9.5, bx + 10, by + 3.5, 2.2, mark);
    }
  }
  const int h = cv.LineHeight(b.Font);
  cv.Text(bx + s + 5, b.Top + (b.Height - h) / 2, b.Caption, b.Font,
          b.Enabled ? FormColorToColor32(b.Font.Color, hot ? pal::Gold : pal::Text) : pal::TextGrey);
}

// Serves both the scroll bar control, which counts in pixels, and the inner bar of a list, which
// counts in items. It works as long as pos, max and page share one unit. With max 0 there is
// nothing to scroll: the arrows turn grey and no thumb is drawn.
void DrawScroll(TCanvas& cv, const TRectI& bar, int pos, int max, int page, bool enabled) {
  const TScrollGeom g = ScrollGeometry(bar, pos, max, page);
  cv.Fill(bar, pal::Scroll);
  const TColor32 ink = enabled && max > 0 ? pal::Text : pal::TextGrey;
  for (const TRectI& a : {g.Up, g.Down}) {
    cv.Fill(Inflate(a, -1), pal::Button);
    cv.Bevel(Inflate(a, -1), pal::FrameLight, pal::FrameDark);
  }
  cv.Arrow(g.Up, true, ink);
  cv.Arrow(g.Down, false, ink);
  if (max > 0 && g.Thumb.Height() > 0) {
    cv.Fill(Inflate(g.Thumb, -1), pal::ScrollThumb);
    cv.Bevel(Inflate(g.Thumb, -1), 0xFF9A82C2, pal::FrameDark);
  }
}

void DrawList(TCanvas& cv, const TListBox& l) {
  const TRectI r = l.BoundsRect();
  cv.Fill(r, pal::Field);
  cv.Frame(r, Pointer().Hover == &l && l.Enabled ? pal::FrameLight : pal::FieldRim);
  const TRectI a = ListItemArea(l);
  const int ih = std::max(1, l.ItemHeight);
  const TColor32 ink = Ink(l, pal::Text);
  const int lh = cv.LineHeight(l.Font);
  // Items are cut at the item area: draw them into a sub-canvas of the area.
  const TRectI cut = cv.Cut(a);
  if (cut.Width() > 0 && cut.Height() > 0) {
    // The sub-canvas starts as a copy of what is already painted, since the text is drawn over
    // that background and the whole block is copied back afterwards.
    TBitmap32 sub(cut.Width(), cut.Height());
    for (int y = 0; y < cut.Height(); ++y)
      std::memcpy(sub.ScanLine(y), cv.B.ScanLine(cut.Top + y) + cut.Left, static_cast<std::size_t>(cut.Width()) * 4);
    // cut is in bitmap coordinates, so the parent's origin is added back to let the rows below
    // keep using panel coordinates.
    TCanvas sc{sub, cut.Left + cv.OX, cut.Top + cv.OY};
    // Goes on to a last row that fits only partly. An area 100 pixels high with 18-pixel items
    // draws six rows, the sixth starting at 90 and cut after 10 pixels.
    for (int i = l.TopIndex(), row = 0; i < l.Count() && row * ih < a.Height(); ++i, ++row) {
      const int y = a.Top + row * ih;
      const bool sel = i == l.ItemIndex();
      if (sel) sc.Fill({a.Left, y, a.Right, y + ih}, l.Enabled ? pal::Select : pal::TextGrey);
      const std::string& s = l.Item(i);
      int x = a.Left + 3;
      if (l.Alignment != taLeft) {
        const int w = sc.TextWidth(s, l.Font);
        x = l.Alignment == taCenter ? a.Left + (a.Width() - w) / 2 : a.Right - 3 - w;
      }
      sc.Text(x, y + (ih - lh) / 2, s, l.Font, sel ? pal::SelectText : ink);
    }
    for (int y = 0; y < cut.Height(); ++y)
      std::memcpy(cv.B.ScanLine(cut.Top + y) + cut.Left, sub.ScanLine(y), static_cast<std::size_t>(cut.Width()) * 4);
  }
  const TRectI sb = ListScrollBar(l);
  if (sb.Width() > 0)
    DrawScroll(cv, sb, l.TopIndex(), std::max(0, l.Count() - l.VisibleRows()), l.VisibleRows(), l.Enabled);
}

void DrawTrack(TCanvas& cv, const TTrackBar& t) {
  const bool hot = t.Enabled && Pointer().Hover == &t;
  const TRectI g = TrackGroove(t);
  cv.Fill(g, pal::FrameDark);
  const TRectI th = TrackThumb(t);
  // The coloured part of the groove runs from its left end to the middle of the thumb, which is
  // drawn over it next.
  cv.Fill({g.Left + 1, g.Top + 1, std::max(g.Left + 1, (th.Left + th.Right) / 2), g.Bottom - 1},
          t.Enabled ? pal::GoldDark : pal::TextGrey);
  cv.Fill(Inflate(th, -1), !t.Enabled ? pal::ButtonOff : hot ? pal::ButtonHot : pal::Button);
  cv.Frame(th, hot ? pal::Gold : pal::FrameDark);
  cv.Bevel(Inflate(th, -1), pal::FrameLight, pal::FrameDark);
  cv.Fill({(th.Left + th.Right) / 2, th.Top + 4, (th.Left + th.Right) / 2 + 1, th.Bottom - 4},
          t.Enabled ? pal::Gold : pal::TextGrey);
}

void DrawRich(TCanvas& cv, TRichEdit& r) {
  const TRectI box = r.BoundsRect();
  cv.Fill(box, FormColorToColor32(r.Color, pal::Field));
  cv.Frame(box, pal::FieldRim);
  const TRectI inner = RichTextArea(box);
  const TRectI cut = cv.Cut(inner);
  if (cut.Width() <= 0 || cut.Height() <= 0) return;
  const TRichLayout& lay = RichLayoutOf(r);
  // Cairo draws straight into the canvas memory. The data pointer starts at the cut area's corner
  // while the stride remains that of the whole bitmap, so rows line up and drawing is clipped to
  // the cut area.
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(cv.B.ScanLine(cut.Top) + cut.Left), CAIRO_FORMAT_ARGB32, cut.Width(),
      cut.Height(), cv.B.Width() * 4);
  cairo_t* cr = cairo_create(s);
  // The cut area's top-left is the panel point (cut.Left + OX, cut.Top + OY).
  const int fromY = r.ScrollY + (cut.Top + cv.OY - inner.Top);
  lay.Draw(cr, inner.Left - (cut.Left + cv.OX), 0, fromY, fromY + cut.Height());
  cairo_destroy(cr);
  cairo_surface_flush(s);
  cairo_surface_destroy(s);
  // Opaque pixels stay opaque; keep the alpha byte at 255.
  for (int y = cut.Top; y < cut.Bottom; ++y)
    for (int x = cut.Left; x < cut.Right; ++x) cv.B.ScanLine(y)[x] |= 0xFF000000u;
}

void DrawPanelFrame(TCanvas& cv, const TMenuPanel& p) {
  const TPointerState& ptr = Pointer();
  const TRectI all{0, 0, p.Width, p.Height};
  const TRectI bar{0, 0, p.Width, TMenuPanel::CaptionHeight};
  cv.VGradient(bar, pal::Caption1, pal::Caption2);
  cv.Fill({0, TMenuPanel::CaptionHeight - 1, p.Width, TMenuPanel::CaptionHeight}, pal::GoldDark);
  TWidgetFont f;
  const int h = cv.LineHeight(f);
  cv.Text(8, (TMenuPanel::CaptionHeight - h) / 2, p.Caption, f, p.Enabled ? pal::CaptionText : pal::LabelInk);
  if (p.ShowCloseButton) {
    const TRectI c = CloseButtonRect(p);
    const bool hot = ptr.CloseHot;
    // The pressed look also needs the pointer to be over the button, so dragging off it while
    // holding shows the normal look again.
    const bool down = ptr.OnPanel && ptr.Part == TPointerPart::Close && hot;
    cv.Fill(c, down ? pal::ButtonDown : hot ? pal::ButtonHot : pal::Button);
    cv.Frame(c, hot ? pal::Gold : pal::FrameDark);
    const TColor32 ink = hot ? pal::Gold : pal::Text;
    cv.Line(c.Left + 4, c.Top + 4, c.Right - 4, c.Bottom - 4, 1.8, ink);
    cv.Line(c.Right - 4, c.Top + 4, c.Left + 4, c.Bottom - 4, 1.8, ink);
  }
  cv.Frame(all, pal::FrameDark);
  cv.Bevel(Inflate(all, -1), pal::FrameLight, pal::Frame);
}

// The static casts rely on Kind matching the object's real class; a control built with another
// kind would be read as the wrong type.
void DrawControl(TCanvas& cv, TControl& c) {
  switch (c.Kind) {
    case TControlKind::Image:
      DrawImage(cv, static_cast<TImage&>(c));
      break;
    case TControlKind::Label:
      DrawLabel(cv, static_cast<TLabel&>(c));
      break;
    case TControlKind::Button:
      DrawButton(cv, static_cast<TButton&>(c));
      break;
    case TControlKind::CheckRadioBox:
      DrawCheck(cv, static_cast<TCheckRadioBox&>(c));
      break;
    case TControlKind::ListBox:
      DrawList(cv, static_cast<TListBox&>(c));
      break;
    case TControlKind::TrackBar:
      DrawTrack(cv, static_cast<TTrackBar&>(c));
      break;
    case TControlKind::RichEdit:
      DrawRich(cv, static_cast<TRichEdit&>(c));
      break;
    case TControlKind::ScrollBar: {
      auto& s = static_cast<TScrollBar&>(c);
      DrawScroll(cv, s.BoundsRect(), s.Position, s.Max, s.PageSize, s.Enabled);
      break;
    }
    case TControlKind::Panel:
      break;
  }
}

// Repaints the panel rectangle R (panel coordinates, inside the panel).
void Repaint(const TRectI& R) {
  TPainter& p = P();
  TBitmap32& s = p.Scratch;
  // Scratch is exactly as large as R, so whatever a control draws outside R is cut off and cannot
  // disturb neighbouring pixels that are not being repainted.
  if (s.Width() != R.Width() || s.Height() != R.Height()) s.SetSize(R.Width(), R.Height());
  s.Clear(pal::Back);
  TCanvas cv{s, R.Left, R.Top};
  // Every visible control touching R is drawn again, changed or not, because the background was
  // just cleared and controls may overlap. The list order gives back to front.
  for (TControl* c : MenuForm.Controls()) {
    if (!c->Visible) continue;
    TRectI b = c->BoundsRect();
    if (c->Kind == TControlKind::CheckRadioBox || c->Kind == TControlKind::Button) b = Inflate(b, 1);
    if (Intersects(b, R)) DrawControl(cv, *c);
  }
  // The frame and caption bar go on last, over the controls, and are skipped when R stays clear of
  // the bar and of the two-pixel border.
  if (R.Top < TMenuPanel::CaptionHeight + 1 || R.Left < 2 || R.Top < 2 || R.Right > MenuForm.MenuPanel.Width - 2 ||
      R.Bottom > MenuForm.MenuPanel.Height - 2)
    DrawPanelFrame(cv, MenuForm.MenuPanel);
  for (int y = 0; y < R.Height(); ++y)
    std::memcpy(p.Bitmap.ScanLine(R.Top + y) + R.Left, s.ScanLine(y), static_cast<std::size_t>(R.Width()) * 4);
}

}  // namespace

// ------------------------------------------------------------------ rich layout

const TRichLayout& RichLayoutOf(TRichEdit& R) {
  // There is one cache slot and its key does not name the control, so two rich-text boxes with
  // equal revision, width, font and alignment would share a layout. The returned reference holds
  // until the next rebuild or ResetRichLayouts.
  TRichCache& c = P().Rich;
  const int w = std::max(1, R.Width - 2 * RichMarginX);
  if (!c.Layout || c.Revision != R.Revision() || c.Width != w || !(c.Font == R.Font) || c.Alignment != R.Alignment) {
    TRichDefaults d;
    d.FontSize = R.Font.Size;
    d.Bold = R.Font.Bold;
    d.Alignment = R.Alignment;
    d.TextColor = FormColorToColor32(R.Font.Color, pal::Text) & 0xFFFFFFu;
    c.Layout = std::make_unique<TRichLayout>(R.Document(), d, w);
    c.Revision = R.Revision();
    c.Width = w;
    c.Font = R.Font;
    c.Alignment = R.Alignment;
  }
  return *c.Layout;
}

// Fits the scroll offset to the current document and copies it to the scroll bar. A box 206 pixels
// high has 200 for text; with a layout of 500, Max is 300 and an offset of 350 is pulled back to
// 300. A document shorter than the box gives Max 0 and offset 0.
void SyncRichScroll() {
  TRichEdit& r = MenuForm.RichEdit1;
  TScrollBar& s = MenuForm.ScrollBar1;
  const int inner = std::max(1, r.Height - 2 * RichMarginY);
  const int h = RichLayoutOf(r).Height();
  s.PageSize = inner;
  s.Max = std::max(0, h - inner);
  r.ScrollY = std::clamp(r.ScrollY, 0, s.Max);
  s.Position = r.ScrollY;
}

// Clearing Shown makes the next visible PanelOverlay call repaint everything. The rich-text layout
// is left alone; ResetRichLayouts drops that.
void ResetPainterState() {
  TPainter& p = P();
  p.Bitmap.Delete();
  p.Scratch.Delete();
  p.Shown = false;
  p.LastRect = {};
  p.Sigs.clear();
  p.Bounds.clear();
  p.PanelSig.clear();
  p.LastSource.Delete();
  p.LastSourcePtr = nullptr;
}

void ResetRichLayouts() { P().Rich = TRichCache{}; }

// Only our own caches: cairo's and fontconfig's static data may still be held
// by Pango's font map, and tearing them down under it aborts the process.
void ReleaseWidgetCaches() { ResetRichLayouts(); }

// The returned Picture points at the painter's own bitmap, which later calls repaint or resize in
// place.
TOverlay PanelOverlay(std::vector<TRectI>& Changed) {
  Changed.clear();
  TPainter& p = P();
  TMenuPanel& panel = MenuForm.MenuPanel;
  const TRectI rect{panel.Left, panel.Top, panel.Left + std::max(0, panel.Width), panel.Top + std::max(0, panel.Height)};
  if (!panel.Visible || rect.Width() <= 0 || rect.Height() <= 0) {
    // The old area is reported once, so the scene under it gets redrawn; with Shown then false,
    // further calls while hidden report nothing.
    if (p.Shown) Changed.push_back(p.LastRect);
    p.Shown = false;
    return {};
  }
  // Both updates have to come before the signatures are taken, as they change label sizes, ScrollY
  // and the scroll bar's values, which the signatures contain.
  UpdateAllAutoSizes();
  SyncRichScroll();
  const TPointerState& ptr = Pointer();
  TSig ps;
  ps << panel.Caption << (panel.ShowCloseButton ? 1 : 0) << (ptr.CloseHot ? 1 : 0)
     << (ptr.OnPanel && ptr.Part == TPointerPart::Close ? 1 : 0) << (panel.Enabled ? 1 : 0);
  std::vector<TRectI> dirty;
  const bool full = !p.Shown || !(rect == p.LastRect);
  if (full) {
    p.Bitmap.SetSize(rect.Width(), rect.Height());
    dirty.push_back({0, 0, rect.Width(), rect.Height()});
    // After a move or resize the area left behind must be redrawn too; the new area is added with
    // the merged rectangles below.
    if (p.Shown) Changed.push_back(p.LastRect);
  } else if (ps.s != p.PanelSig) {
    dirty.push_back({0, 0, rect.Width(), TMenuPanel::CaptionHeight});
  }
  p.PanelSig = ps.s;
  for (TControl* c : MenuForm.Controls()) {
    std::string sig = SigOf(*c);
    auto it = p.Sigs.find(c);
    if (it == p.Sigs.end() || it->second != sig) {
      // On a full repaint the whole panel is already queued, so just the remembered signatures and
      // bounds are brought up to date.
      if (!full) {
        auto ob = p.Bounds.find(c);
        // The old bounds are needed as well as the new ones, or a control that moved or was hidden
        // would leave its picture behind.
        if (ob != p.Bounds.end() && ob->second.Right > ob->second.Left) dirty.push_back(Inflate(ob->second, 1));
        if (c->Visible) dirty.push_back(Inflate(c->BoundsRect(), 1));
      }
      p.Sigs[c] = std::move(sig);
    }
    // The bounds last drawn (empty when hidden).
    p.Bounds[c] = c->Visible ? c->BoundsRect() : TRectI{};
  }
  // Image1's source drawn into from outside: compared with what was drawn.
  const TImage& i1 = MenuForm.Image1;
  // The copy is refreshed even while Image1 is hidden; when it is shown again, its changed
  // signature brings the repaint.
  if (ImageSourceChanged(i1)) {
    if (!full && i1.Visible) dirty.push_back(Inflate(i1.BoundsRect(), 1));
    if (i1.Source)
      p.LastSource = *i1.Source;
    else
      p.LastSource.Delete();
  }
  // Set after the comparison above, which still needs the previous pointer.
  p.LastSourcePtr = i1.Source;
  // Cut to the panel and merge overlapping rectangles.
  std::vector<TRectI> merged;
  for (TRectI r : dirty) {
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, rect.Width());
    r.Bottom = std::min(r.Bottom, rect.Height());
    if (r.Width() <= 0 || r.Height() <= 0) continue;
    bool again = true;
    // The search starts over after each union, as the grown rectangle may reach one that was
    // passed before. Columns 8..22 against 0..10 and 20..30 in the same rows become 0..22, then
    // 0..30. The break is required because erase invalidates the iterator.
    while (again) {
      again = false;
      for (auto it = merged.begin(); it != merged.end(); ++it)
        if (Intersects(*it, r)) {
          r = Union(*it, r);
          merged.erase(it);
          again = true;
          break;
        }
    }
    merged.push_back(r);
  }
  for (const TRectI& r : merged) {
    Repaint(r);
    // Painting uses panel coordinates while the display needs scene ones: with the panel at (100,
    // 50), a corner at (10, 20) is reported as (110, 70).
    Changed.push_back({r.Left + rect.Left, r.Top + rect.Top, r.Right + rect.Left, r.Bottom + rect.Top});
  }
  p.Shown = true;
  p.LastRect = rect;
  return {&p.Bitmap, rect.Left, rect.Top};
}

}  // namespace q
