// The menu panel's model and its mouse dispatch.
#include "menus/widgets/MenuPanel.h"

#include <algorithm>
#include <cmath>

#include "menus/widgets/RichText.h"
#include "menus/widgets/WidgetsInternal.h"

namespace q {

// ------------------------------------------------------------------ colours

TColor32 FormColorToColor32(TColor C, TColor32 Fallback) {
  // Only values from 0 to 0xFFFFFF are plain colours here; a negative value or one above 24 bits
  // gives the caller's Fallback.
  if (C < 0 || C > 0xFFFFFF) return Fallback;
  const auto u = static_cast<std::uint32_t>(C);
  // The low byte is passed first and the high byte last, so 0xC08040 becomes Color32(0x40, 0x80,
  // 0xC0).
  return Color32(static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16));
}

// Converts points to pixels at 96 per inch; the 36 is half the divisor and rounds to the nearest
// pixel. Size 8 gives (768 + 36) / 72 = 11. Zero and negative sizes end at 1 pixel, and the wide
// type keeps huge sizes from overflowing before the clamp.
int FontPixels(int Size) {
  const long long px = (static_cast<long long>(Size) * 96 + 36) / 72;
  return static_cast<int>(std::clamp<long long>(px, 1, 200));
}

// Folds only the ASCII letters a to z; other bytes compare by their unsigned value, so the result
// doesn't depend on the locale. When one text is the start of the other, the shorter comes first:
// "Ab" sorts before "abc".
int WidgetCompareNoCase(const std::string& A, const std::string& B) {
  auto up = [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 32 : b);
  };
  const std::size_t n = std::min(A.size(), B.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char a = up(A[i]), b = up(B[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (A.size() == B.size()) return 0;
  return A.size() < B.size() ? -1 : 1;
}
// Sorted lists order their items through this pointer. Changing it doesn't re-sort a list that is
// already sorted, and Add's binary search needs the items to be in the order of the current
// function, so set it before filling such lists.
int (*ListCompare)(const std::string& A, const std::string& B) = WidgetCompareNoCase;

// ------------------------------------------------------------------ controls

void TImage::SetPicture(TBitmap32 P) {
  Picture = std::move(P);
  ++Revision;
  // With AutoSize the control takes the picture's size, which is also the area that hit tests use.
  if (AutoSize) {
    Width = Picture.Width();
    Height = Picture.Height();
  }
}

namespace {
// One bitmap is kept for all text measuring. Its font stays as the last caller left it, so set the
// size and weight before each measurement.
TBitmap32& Measurer() {
  static TBitmap32 m;
  return m;
}
// Starts with one line, so an empty text gives one empty line and a trailing line break gives an
// empty last line. "\r\n" counts as a single break; a "\r" without "\n" stays in the text.
std::vector<std::string> SplitLines(const std::string& S) {
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\r' && i + 1 < S.size() && S[i + 1] == '\n') {
      out.emplace_back();
      ++i;
    } else if (S[i] == '\n') {
      out.emplace_back();
    } else {
      out.back() += S[i];
    }
  }
  return out;
}
}  // namespace

std::vector<std::string> LabelLines(const std::string& Caption) { return SplitLines(Caption); }

void TLabel::UpdateAutoSize() {
  if (!AutoSize) return;
  // The last measurement is reused while caption, size and weight are the same, the only inputs
  // that the measuring below uses. A negative SizedW_ forces a measurement.
  if (SizedW_ >= 0 && SizedCaption_ == Caption && SizedFont_.Size == Font.Size && SizedFont_.Bold == Font.Bold) {
    // The bounds are written even when nothing has to be measured, because ResetControl sets them
    // to 0 without touching the remembered size.
    Width = SizedW_;
    Height = SizedH_;
    return;
  }
  TBitmap32& m = Measurer();
  m.Font.Height = FontPixels(Font.Size);
  m.Font.Bold = Font.Bold;
  const auto lines = SplitLines(Caption);
  int w = 0;
  for (const auto& l : lines) w = std::max(w, m.TextWidth(l));
  Width = w;
  // The line height comes from a fixed sample with a tall letter and a descender, so it doesn't
  // vary with the caption and empty lines count in full.
  Height = m.TextHeight("Ag") * static_cast<int>(lines.size());
  SizedCaption_ = Caption;
  SizedFont_ = Font;
  SizedW_ = Width;
  SizedH_ = Height;
}

// Setting the state it already has does nothing and runs no handler, so handlers may set boxes
// again without looping.
void TCheckRadioBox::SetChecked(bool V) {
  if (Checked_ == V) return;
  Checked_ = V;
  if (V && Radio) {
    // The other radio buttons of the group are cleared by writing their field directly: going
    // through SetChecked would be needless, and their handlers must not report a click. Check
    // boxes with the same GroupIndex are left alone.
    for (TControl* c : MenuForm.Controls())
      if (c != this && c->Kind == TControlKind::CheckRadioBox) {
        auto* o = static_cast<TCheckRadioBox*>(c);
        if (o->Radio && o->GroupIndex == GroupIndex) o->Checked_ = false;
      }
  }
  // A radio button reports only being switched on; a check box reports both directions. Unchecking
  // a radio button from code is therefore silent and can leave its group with none checked.
  if ((V || !Radio) && OnClick) {
    TNotifyEvent h = OnClick;  // the handler may replace itself
    h(*this);
  }
}

// The 4 pixels are the 2-pixel border at top and bottom that ListItemArea also leaves out. Height
// 100 with rows of 18 gives 96 / 18 = 5 full rows. The result is at least 1, so paging always
// moves.
int TListBox::VisibleRows() const {
  const int h = std::max(0, Height - 4);
  return std::max(1, h / std::max(1, ItemHeight));
}

// Returns the index at which the item landed, which in a sorted list is seldom the end. Equal
// items go after those already there, because upper_bound finds the end of their run.
int TListBox::Add(const std::string& S) {
  ++Revision_;
  std::size_t at = Items_.size();
  if (Sorted_) {
    at = static_cast<std::size_t>(
        std::upper_bound(Items_.begin(), Items_.end(), S,
                         [](const std::string& a, const std::string& b) { return ListCompare(a, b) < 0; }) -
        Items_.begin());
  }
  Items_.insert(Items_.begin() + static_cast<std::ptrdiff_t>(at), S);
  const int i = static_cast<int>(at);
  // An insertion at or before the selected row moves that item down by one, so the index follows
  // it. Without a selection the index is -1 and never reaches i.
  if (ItemIndex_ >= i) ++ItemIndex_;
  return i;
}

void TListBox::Delete(int I) {
  if (I < 0 || I >= Count()) return;
  ++Revision_;
  Items_.erase(Items_.begin() + I);
  if (ItemIndex_ == I)
    ItemIndex_ = -1;
  else if (ItemIndex_ > I)
    --ItemIndex_;
  // With one item fewer the old top row may lie past the last possible one; setting it again
  // clamps it.
  SetTopIndex(TopIndex_);
}

void TListBox::Clear() {
  ++Revision_;
  Items_.clear();
  ItemIndex_ = -1;
  TopIndex_ = 0;
}

void TListBox::SetSorted(bool V) {
  if (Sorted_ == V) return;
  Sorted_ = V;
  // Switching sorting off keeps the present order; only later additions go to the end.
  if (!V) return;
  ++Revision_;
  // Sort indices so the selected item can be followed.
  std::vector<std::size_t> order(Items_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Only indices are sorted, so the texts stay in place while they are compared and are moved out
  // afterwards. Equal items keep their order.
  std::stable_sort(order.begin(), order.end(),
                   [this](std::size_t a, std::size_t b) { return ListCompare(Items_[a], Items_[b]) < 0; });
  std::vector<std::string> sorted;
  sorted.reserve(Items_.size());
  int sel = -1;
  for (std::size_t k = 0; k < order.size(); ++k) {
    // Finds the new row of the selected item. For C, A, B with C selected the order is 1, 2, 0, so
    // the selection moves from row 0 to row 2.
    if (static_cast<int>(order[k]) == ItemIndex_) sel = static_cast<int>(k);
    sorted.push_back(std::move(Items_[order[k]]));
  }
  Items_ = std::move(sorted);
  ItemIndex_ = sel;
}

// An index out of range clears the selection. This runs no handler; ListPress fires OnClick itself
// after a selection by mouse.
void TListBox::SetItemIndex(int I) {
  if (I < 0 || I >= Count()) I = -1;
  if (I != ItemIndex_) ++Revision_;
  ItemIndex_ = I;
  // Scrolls just far enough to show the row. With 5 visible rows and top row 0, selecting row 7
  // makes row 3 the top one.
  if (I >= 0) {
    const int rows = VisibleRows();
    if (I < TopIndex_)
      SetTopIndex(I);
    else if (I >= TopIndex_ + rows)
      SetTopIndex(I - rows + 1);
  }
}

std::string TListBox::SelectedText() const { return ItemIndex_ >= 0 ? Items_[static_cast<std::size_t>(ItemIndex_)] : std::string(); }

// Callers may pass any row, even a negative one: it is clamped so that the last page stays full,
// and a list that fits entirely stays at 0.
void TListBox::SetTopIndex(int I) {
  const int maxTop = std::max(0, Count() - VisibleRows());
  I = std::clamp(I, 0, maxTop);
  if (I != TopIndex_) ++Revision_;
  TopIndex_ = I;
}

namespace {
void FireChange(TTrackBar& T) {
  if (T.OnChange) {
    TNotifyEvent h = T.OnChange;
    h(T);
  }
}
}  // namespace

// The value is clamped before it is compared, so pushing further at either end changes nothing and
// runs no handler. The clamp needs Min_ <= Max_, which both range setters keep.
void TTrackBar::SetValue(int V) {
  V = std::clamp(V, Min_, Max_);
  if (V == Value_) return;
  Value_ = V;
  FireChange(*this);
}
// A minimum above the maximum drags the maximum along. Setting the value again pulls it into the
// new range and fires OnChange if it had to move.
void TTrackBar::SetMinValue(int V) {
  Min_ = V;
  if (Max_ < Min_) Max_ = Min_;
  SetValue(Value_);
}
void TTrackBar::SetMaxValue(int V) {
  Max_ = V;
  if (Min_ > Max_) Min_ = Max_;
  SetValue(Value_);
}

TRichEdit::TRichEdit(std::string name, TControlKind kind)
    : TControl(std::move(name), kind), Doc_(std::make_unique<TRichDocument>()) {}
TRichEdit::~TRichEdit() = default;
void TRichEdit::Clear() {
  Doc_->Paragraphs.clear();
  ScrollY = 0;
  ++Revision_;
}
void TRichEdit::AddLine(const std::string& Text) {
  Doc_->Paragraphs.push_back(PlainParagraph(Text));
  ++Revision_;
}
void TRichEdit::LoadRichText(std::string_view Rtf) {
  *Doc_ = ParseRtf(Rtf);
  // A newly loaded text starts at its top; the old offset could lie beyond its end.
  ScrollY = 0;
  ++Revision_;
}
bool TRichEdit::Empty() const { return Doc_->Paragraphs.empty(); }

// ------------------------------------------------------------------ the form

TMenuForm MenuForm;

TMenuForm::TMenuForm() {
  // The order matters to ControlAt, which searches from the back: later entries cover earlier
  // ones, and the screen picture comes first so that it lies under everything.
  Controls_ = {&MenuImage, &Label1, &Label2, &Label3, &Label4, &Label5, &Image1,
               &Button1, &Button2, &Button3, &Button4, &Button5, &Button6,
               &ListBox1, &ListBox2, &ListBox3,
               &CheckRadioBox1, &CheckRadioBox2, &CheckRadioBox3, &CheckRadioBox4, &CheckRadioBox5,
               &CheckRadioBox6, &CheckRadioBox7, &CheckRadioBox8, &CheckRadioBox9, &CheckRadioBox10,
               &CheckRadioBox11, &Trackbar1, &RichEdit1, &ScrollBar1};
  ResetValues();
}

// Compares names without regard to ASCII case, the panel's own name before the controls', and
// returns null when none matches.
TControl* TMenuForm::FindControl(std::string_view Name) {
  auto eq = [&](const std::string& n) {
    if (n.size() != Name.size()) return false;
    for (std::size_t i = 0; i < n.size(); ++i)
      if (WidgetCompareNoCase(std::string(1, n[i]), std::string(1, Name[i])) != 0) return false;
    return true;
  };
  if (eq(MenuPanel.Name)) return &MenuPanel;
  for (TControl* c : Controls_)
    if (eq(c->Name)) return c;
  return nullptr;
}

namespace {
// Event handlers are left alone here, so a form can be reset between screens without assigning
// them again; ResetMenuForm is what removes them.
void ResetControl(TControl& c) {
  c.Tag = 0;
  c.SetBounds(0, 0, 0, 0);
  c.Visible = false;
  c.Enabled = true;
  c.Hint.clear();
  c.ShowHint = false;
  c.Cursor = 0;
  c.Font = TWidgetFont{};
}
}  // namespace

void TMenuForm::ResetValues() {
  ResetControl(MenuPanel);
  // Unlike the controls, the panel starts disabled: while it is, presses inside it are taken but
  // reach no control.
  MenuPanel.Enabled = false;
  MenuPanel.Caption.clear();
  MenuPanel.ShowCloseButton = false;
  MenuPanel.SetBounds(0, 0, 400, 300);
  for (TControl* c : Controls_) {
    ResetControl(*c);
    switch (c->Kind) {
      case TControlKind::Image: {
        auto* i = static_cast<TImage*>(c);
        i->Picture.Delete();
        i->Source = nullptr;
        i->AutoSize = true;
        break;
      }
      case TControlKind::Label: {
        auto* l = static_cast<TLabel*>(c);
        l->Caption.clear();
        l->Alignment = taLeft;
        l->AutoSize = true;
        break;
      }
      case TControlKind::Button: {
        auto* b = static_cast<TButton*>(c);
        b->Caption.clear();
        b->SkinDataName = "button";
        break;
      }
      case TControlKind::CheckRadioBox: {
        auto* b = static_cast<TCheckRadioBox*>(c);
        b->Caption.clear();
        b->GroupIndex = 1;
        b->Radio = true;
        b->SkinDataName = "radiobox";
        // Written directly because SetChecked could run OnClick for a box that is merely being
        // reset.
        TPanelAccess::Checked(*b) = false;
        break;
      }
      case TControlKind::ListBox: {
        auto* l = static_cast<TListBox*>(c);
        l->Clear();
        l->SetSorted(false);
        l->Alignment = taLeft;
        l->ItemHeight = 18;
        break;
      }
      case TControlKind::TrackBar: {
        auto* t = static_cast<TTrackBar*>(c);
        // The range and value setters can each fire OnChange, so the handler is set aside until
        // the bar is back at 0 to 10 with value 0.
        TNotifyEvent keep = std::move(t->OnChange);
        // Moving the handler out need not leave it empty, so it is cleared explicitly.
        t->OnChange = nullptr;
        t->SetMinValue(0);
        t->SetMaxValue(10);
        t->SetValue(0);
        t->OnChange = std::move(keep);
        break;
      }
      case TControlKind::RichEdit: {
        auto* r = static_cast<TRichEdit*>(c);
        r->Clear();
        r->Alignment = taLeft;
        r->Color = clDefault;
        break;
      }
      case TControlKind::ScrollBar: {
        auto* s = static_cast<TScrollBar*>(c);
        // The interpreter places the bar beside the rich-text box and gives it
        // the box's height; its width is the form's own.
        s->Width = ScrollBarWidth;
        s->Position = 0;
        s->Max = 0;
        s->PageSize = 1;
        break;
      }
      case TControlKind::Panel:
        break;
    }
  }
}

// Removes the handlers before the values are reset, so nothing can run during the reset; this
// includes the track bar's OnChange, which ResetValues would otherwise put back.
void ResetMenuForm() {
  MenuForm.MenuPanel.OnClick = nullptr;
  MenuForm.MenuPanel.OnMouseDown = nullptr;
  MenuForm.MenuPanel.OnMouseEnter = nullptr;
  MenuForm.MenuPanel.OnMouseLeave = nullptr;
  MenuForm.MenuPanel.OnClose = nullptr;
  for (TControl* c : MenuForm.Controls()) {
    c->OnClick = nullptr;
    c->OnMouseDown = nullptr;
    c->OnMouseEnter = nullptr;
    c->OnMouseLeave = nullptr;
    if (c->Kind == TControlKind::TrackBar) static_cast<TTrackBar*>(c)->OnChange = nullptr;
  }
  MenuForm.ResetValues();
  // The pointer state holds pointers to the hovered and captured controls; it is dropped without
  // leave events.
  Pointer() = TPointerState{};
  ResetPainterState();
  ResetRichLayouts();
}

// Hit tests read the labels' bounds, so this has to run before Target whenever a caption or font
// may have changed.
void UpdateAllAutoSizes() {
  for (TControl* c : MenuForm.Controls())
    if (c->Kind == TControlKind::Label) static_cast<TLabel*>(c)->UpdateAutoSize();
}

// ------------------------------------------------------------------ geometry

TRectI CloseButtonRect(const TMenuPanel& P) { return {P.Width - 20, 3, P.Width - 5, 18}; }

TScrollGeom ScrollGeometry(const TRectI& Bar, int Position, int Max, int Page) {
  TScrollGeom g;
  const int w = Bar.Width();
  // On a bar too short for two square arrows, each takes half the height and no track is left, or
  // one pixel of it.
  const int arrow = std::min(w, Bar.Height() / 2);
  g.Up = {Bar.Left, Bar.Top, Bar.Right, Bar.Top + arrow};
  g.Down = {Bar.Left, Bar.Bottom - arrow, Bar.Right, Bar.Bottom};
  g.Track = {Bar.Left, g.Up.Bottom, Bar.Right, g.Down.Top};
  const int track = std::max(0, g.Track.Height());
  Max = std::max(0, Max);
  Page = std::max(1, Page);
  int thumb = track;
  // The thumb's share of the track is the page's share of the whole content, Max + Page. A track
  // of 200 with Page 5 and Max 15 gives 200 * 5 / 20 = 50.
  if (Max > 0) thumb = static_cast<int>(static_cast<long long>(track) * Page / (static_cast<long long>(Max) + Page));
  // A long content would shrink the thumb to nothing, so it keeps 12 pixels, or the whole track
  // where that is shorter.
  thumb = std::min(track, std::max(thumb, std::min(track, 12)));
  const int room = track - thumb;
  const int pos = std::clamp(Position, 0, Max);
  // The top moves over the room the thumb leaves free. With the numbers above, 150 pixels are free
  // and position 5 puts the thumb 50 pixels down.
  const int top = Max > 0 ? static_cast<int>(static_cast<long long>(room) * pos / Max) : 0;
  g.Thumb = {Bar.Left, g.Track.Top + top, Bar.Right, g.Track.Top + top + thumb};
  return g;
}

// The inverse of ScrollGeometry for a dragged thumb, rounded to the nearest position. With 150
// free pixels and Max 15, an offset of 52 gives (780 + 75) / 150 = 5. Without room to move the
// answer is 0.
int ScrollPositionAt(const TScrollGeom& G, int ThumbTop, int Max) {
  const int room = G.Track.Height() - G.Thumb.Height();
  if (room <= 0 || Max <= 0) return 0;
  const int off = std::clamp(ThumbTop - G.Track.Top, 0, room);
  return static_cast<int>((static_cast<long long>(off) * Max + room / 2) / room);
}

TRectI ListItemArea(const TListBox& L) {
  TRectI r{L.Left + 2, L.Top + 2, L.Left + L.Width - 2, L.Top + L.Height - 2};
  // The scroll bar takes its width from the rows only when there are more items than rows;
  // ListScrollBar uses the same condition, and the two must agree.
  if (L.Count() > L.VisibleRows()) r.Right -= ScrollBarWidth;
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

TRectI ListScrollBar(const TListBox& L) {
  // An empty rectangle means that there is no bar; ListPress tests for its width.
  if (L.Count() <= L.VisibleRows()) return {};
  return {L.Left + L.Width - 2 - ScrollBarWidth, L.Top + 2, L.Left + L.Width - 2, L.Top + L.Height - 2};
}

// Inset by half a thumb at both ends, so the thumb's centre travels along the groove while its
// edges stay within the control.
TRectI TrackGroove(const TTrackBar& T) {
  const int cy = T.Top + T.Height / 2;
  return {T.Left + TrackThumbWidth / 2, cy - 2, T.Left + T.Width - TrackThumbWidth / 2, cy + 2};
}

TRectI TrackThumb(const TTrackBar& T) {
  const int room = std::max(0, T.Width - TrackThumbWidth);
  const long long span = static_cast<long long>(T.MaxValue()) - T.MinValue();
  // The share of the range maps to the free pixels: 100 free pixels, range 0 to 10 and value 3
  // give offset 30. An empty range keeps the thumb at the left instead of dividing by zero.
  const int off = span > 0 ? static_cast<int>(room * (static_cast<long long>(T.Value()) - T.MinValue()) / span) : 0;
  return {T.Left + off, T.Top + 1, T.Left + off + TrackThumbWidth, T.Top + std::max(2, T.Height - 1)};
}

int TrackValueAtThumb(const TTrackBar& T, int ThumbLeft) {
  const int room = std::max(0, T.Width - TrackThumbWidth);
  const long long span = static_cast<long long>(T.MaxValue()) - T.MinValue();
  if (room <= 0 || span <= 0) return T.MinValue();
  const int off = std::clamp(ThumbLeft - T.Left, 0, room);
  // Half the room is added to round to the nearest value: offset 34 of 100 in a range of 0 to 10
  // gives (340 + 50) / 100 = 3.
  return static_cast<int>(T.MinValue() + (off * span + room / 2) / room);
}

// ------------------------------------------------------------------ dispatch

TPointerState& Pointer() {
  static TPointerState p;
  return p;
}

// Returns the topmost visible control, even a disabled one; right and bottom edges are exclusive,
// so touching controls never share a point.
TControl* ControlAt(int X, int Y) {
  const auto& cs = MenuForm.Controls();
  for (auto it = cs.rbegin(); it != cs.rend(); ++it) {
    TControl* c = *it;
    if (!c->Visible) continue;
    const TRectI r = c->BoundsRect();
    if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) return c;
  }
  return nullptr;
}

TControl* HoveredControl() { return Pointer().Hover; }

namespace {

TMenuPanel& Panel() { return MenuForm.MenuPanel; }
bool PanelLive() { return Panel().Visible; }
bool Live(const TControl* c) { return c && PanelLive() && Panel().Enabled && c->Visible && c->Enabled; }

// The control that takes the mouse at a panel point: visible, enabled, not
// the screen picture and not the caption bar.
TControl* Target(int X, int Y) {
  if (Y < TMenuPanel::CaptionHeight) return nullptr;
  TControl* c = ControlAt(X, Y);
  // A disabled control still blocks what lies beneath it: the search doesn't go on to the next
  // one.
  if (!c || c == &MenuForm.MenuImage || !c->Enabled) return nullptr;
  return c;
}

void Fire(const TNotifyEvent& e, TControl& c) {
  if (e) {
    TNotifyEvent h = e;  // the handler may reassign the control's events
    h(c);
  }
}

void SetHover(TControl* c) {
  TPointerState& p = Pointer();
  if (p.Hover == c) return;
  TControl* old = p.Hover;
  // Cleared before the leave handler runs, so a handler that asks for the hovered control doesn't
  // get the one being left.
  p.Hover = nullptr;
  if (old) Fire(old->OnMouseLeave, *old);
  // The leave handler may have hidden or rebuilt things: enter only what is still there.
  if (c && Live(c) && Target(p.LastX, p.LastY) == c) {
    p.Hover = c;
    Fire(c->OnMouseEnter, *c);
  }
}

void ScrollRich(int Delta) {
  // The offset is changed between two syncs, so that the step starts from the current layout and
  // the bar follows the result. No limit is applied to ScrollY here.
  SyncRichScroll();
  MenuForm.RichEdit1.ScrollY += Delta;
  SyncRichScroll();
}

void ScrollBarPress(TScrollBar& s, int Y, TPointerState& p) {
  SyncRichScroll();
  const TScrollGeom g = ScrollGeometry(s.BoundsRect(), s.Position, s.Max, s.PageSize);
  if (Y < g.Up.Bottom) {
    p.Part = TPointerPart::ArrowUp;
    ScrollRich(-20);
  } else if (Y >= g.Down.Top) {
    p.Part = TPointerPart::ArrowDown;
    ScrollRich(20);
  } else if (Y < g.Thumb.Top) {
    p.Part = TPointerPart::PageUp;
    // A page step is 20 pixels shorter than the page, so some text stays in view: a PageSize of
    // 200 scrolls by 180.
    ScrollRich(-std::max(1, s.PageSize - 20));
  } else if (Y >= g.Thumb.Bottom) {
    p.Part = TPointerPart::PageDown;
    ScrollRich(std::max(1, s.PageSize - 20));
  } else {
    p.Part = TPointerPart::Thumb;
    // Remembers where the thumb was gripped, so it doesn't jump to the pointer when Drag places
    // it.
    p.GrabOffset = Y - g.Thumb.Top;
  }
}

void ListPress(TListBox& l, int X, int Y, TPointerState& p) {
  const TRectI sb = ListScrollBar(l);
  if (sb.Width() > 0 && X >= sb.Left) {
    const int maxTop = std::max(0, l.Count() - l.VisibleRows());
    const TScrollGeom g = ScrollGeometry(sb, l.TopIndex(), maxTop, l.VisibleRows());
    if (Y < g.Up.Bottom) {
      // None of the steps here checks the range, because SetTopIndex clamps.
      l.SetTopIndex(l.TopIndex() - 1);
      p.Part = TPointerPart::ArrowUp;
    } else if (Y >= g.Down.Top) {
      l.SetTopIndex(l.TopIndex() + 1);
      p.Part = TPointerPart::ArrowDown;
    } else if (Y < g.Thumb.Top) {
      l.SetTopIndex(l.TopIndex() - l.VisibleRows());
      p.Part = TPointerPart::PageUp;
    } else if (Y >= g.Thumb.Bottom) {
      l.SetTopIndex(l.TopIndex() + l.VisibleRows());
      p.Part = TPointerPart::PageDown;
    } else {
      p.Part = TPointerPart::ListScroll;
      p.GrabOffset = Y - g.Thumb.Top;
    }
    return;
  }
  const TRectI a = ListItemArea(l);
  if (Y < a.Top || Y >= a.Bottom || X < a.Left || X >= a.Right) return;
  // Rows count from the first visible item: 40 pixels down with rows of 18 is row 2, which is item
  // 5 when item 3 is at the top.
  const int row = (Y - a.Top) / std::max(1, l.ItemHeight);
  const int i = l.TopIndex() + row;
  if (i < 0 || i >= l.Count()) return;  // empty space: no selection change, no click
  // The selection is made before the handler runs, because the handler reads it. A list acts on
  // the press, not on the release.
  l.SetItemIndex(i);
  Fire(l.OnClick, l);
}

void TrackTo(TTrackBar& t, int X, TPointerState& p) {
  t.SetValue(TrackValueAtThumb(t, X - p.GrabOffset));
}

void TrackPress(TTrackBar& t, int X, TPointerState& p) {
  const TRectI th = TrackThumb(t);
  if (X >= th.Left && X < th.Right) {
    p.Part = TPointerPart::Thumb;
    p.GrabOffset = X - th.Left;
    return;
  }
  // A press beside the thumb moves by a tenth of the range, at least 1: a range of 0 to 255 steps
  // by 25. The part stays Body, so later moves don't drag the thumb.
  const int page = std::max(1, (t.MaxValue() - t.MinValue()) / 10);
  t.SetValue(t.Value() + (X < th.Left ? -page : page));
  p.Part = TPointerPart::Body;
}

void Drag(TPointerState& p, int X, int Y) {
  TControl* c = p.Captured;
  // A handler may have hidden or disabled the captured control during the drag; it then ignores
  // further moves.
  if (!Live(c)) return;
  if (c->Kind == TControlKind::TrackBar && p.Part == TPointerPart::Thumb) {
    TrackTo(*static_cast<TTrackBar*>(c), X, p);
  } else if (c->Kind == TControlKind::ScrollBar && p.Part == TPointerPart::Thumb) {
    auto& s = *static_cast<TScrollBar*>(c);
    SyncRichScroll();
    const TScrollGeom g = ScrollGeometry(s.BoundsRect(), s.Position, s.Max, s.PageSize);
    MenuForm.RichEdit1.ScrollY = ScrollPositionAt(g, Y - p.GrabOffset, s.Max);
    SyncRichScroll();
  } else if (c->Kind == TControlKind::ListBox && p.Part == TPointerPart::ListScroll) {
    auto& l = *static_cast<TListBox*>(c);
    const int maxTop = std::max(0, l.Count() - l.VisibleRows());
    const TScrollGeom g = ScrollGeometry(ListScrollBar(l), l.TopIndex(), maxTop, l.VisibleRows());
    l.SetTopIndex(ScrollPositionAt(g, Y - p.GrabOffset, maxTop));
  }
}

void Release(TPointerState& p, int X, int Y, TMouseButton Button) {
  TControl* c = p.Captured;
  const TPointerPart part = p.Part;
  // The capture is dropped before any handler runs, so a handler that builds another screen starts
  // with no press pending.
  p.Captured = nullptr;
  p.Part = TPointerPart::None;
  if (part == TPointerPart::Close) {
    // The panel may have changed since the press, so its state is tested again. The button closes
    // only when the release is over it too.
    if (PanelLive() && Panel().Enabled && Panel().ShowCloseButton) {
      const TRectI r = CloseButtonRect(Panel());
      if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom && Panel().OnClose) {
        auto h = Panel().OnClose;
        h();
      }
    }
    return;
  }
  // Only a press on the body of a control can become a click; the ends of thumb drags, arrow
  // presses and page steps stop here.
  if (!Live(c) || Button != mbLeft || part != TPointerPart::Body) return;
  if (Target(X, Y) != c) return;  // released elsewhere: no click
  switch (c->Kind) {
    case TControlKind::CheckRadioBox: {
      auto* b = static_cast<TCheckRadioBox*>(c);
      // The click changes the state, then the handler runs (as setting it from code does).
      if (b->Radio) {
        if (!b->Checked()) {
          b->SetChecked(true);  // fires OnClick
        } else {
          // A click on a radio button that is already checked still runs its handler; SetChecked
          // would return without doing so.
          Fire(b->OnClick, *b);
        }
      } else {
        b->SetChecked(!b->Checked());  // fires OnClick
      }
      break;
    }
    case TControlKind::Button:
    case TControlKind::Label:
    case TControlKind::Image:
      Fire(c->OnClick, *c);
      break;
    default:
      break;
  }
}

}  // namespace

bool PanelHandleEvent(const TInputEvent& Event) {
  TPointerState& p = Pointer();
  TMenuPanel& panel = Panel();
  if (!panel.Visible) {
    // A hidden panel forgets its pointer (no leave: the controls are gone from sight).
    p.Hover = nullptr;
    p.Captured = nullptr;
    p.OnPanel = false;
    p.Part = TPointerPart::None;
    p.CloseHot = false;
    return false;
  }
  const int x = Event.X - panel.Left, y = Event.Y - panel.Top;
  const bool inside = x >= 0 && y >= 0 && x < panel.Width && y < panel.Height;
  switch (Event.Kind) {
    case TInputEvent::MouseMove: {
      p.LastX = x;
      p.LastY = y;
      const TRectI cr = CloseButtonRect(panel);
      p.CloseHot = inside && panel.ShowCloseButton && x >= cr.Left && x < cr.Right && y >= cr.Top && y < cr.Bottom;
      const bool captured = p.OnPanel;
      if (p.Captured) {
        Drag(p, x, y);
        p.PressedInside = Live(p.Captured) && Target(x, y) == p.Captured;
      }
      if (PanelLive()) {
        UpdateAllAutoSizes();
        SetHover(inside && panel.Enabled ? Target(x, y) : nullptr);
      }
      return inside || captured;
    }
    case TInputEvent::MouseButtonDown: {
      if (!inside) return false;
      p.LastX = x;
      p.LastY = y;
      p.OnPanel = true;
      p.Captured = nullptr;
      p.Part = TPointerPart::None;
      if (!panel.Enabled) return true;
      const TRectI cr = CloseButtonRect(panel);
      if (y < TMenuPanel::CaptionHeight) {
        if (Event.Button == mbLeft && panel.ShowCloseButton && x >= cr.Left && x < cr.Right && y >= cr.Top && y < cr.Bottom)
          p.Part = TPointerPart::Close;
        else
          p.Part = TPointerPart::Caption;
        return true;
      }
      UpdateAllAutoSizes();
      TControl* c = Target(x, y);
      if (!c) return true;
      p.Captured = c;
      p.Part = TPointerPart::Body;
      p.PressedInside = true;
      if (c->OnMouseDown) {
        TMouseEvent h = c->OnMouseDown;
        h(*c, Event.Button, x - c->Left, y - c->Top);
      }
      // The handler may have closed or rebuilt the panel.
      if (p.Captured != c || !Live(c) || Target(x, y) != c) {
        if (p.Captured == c) p.Captured = nullptr;
        return true;
      }
      if (Event.Button != mbLeft) return true;
      switch (c->Kind) {
        case TControlKind::ListBox:
          ListPress(*static_cast<TListBox*>(c), x, y, p);
          break;
        case TControlKind::TrackBar:
          TrackPress(*static_cast<TTrackBar*>(c), x, p);
          break;
        case TControlKind::ScrollBar:
          ScrollBarPress(*static_cast<TScrollBar*>(c), y, p);
          break;
        default:
          break;
      }
      return true;
    }
    case TInputEvent::MouseButtonUp: {
      const bool was = p.OnPanel;
      p.OnPanel = false;
      p.LastX = x;
      p.LastY = y;
      if (was) Release(p, x, y, Event.Button);
      p.PressedInside = true;
      // The click may have built another screen on the same controls: the
      // control under the pointer is the hovered one again, not the one
      // that had the pointer before.
      if (!PanelLive()) {
        p.Hover = nullptr;
      } else {
        UpdateAllAutoSizes();
        SetHover(inside && panel.Enabled ? Target(x, y) : nullptr);
      }
      return was || inside;
    }
    case TInputEvent::MouseWheel: {
      if (!inside) return false;
      if (!panel.Enabled || Event.WheelDelta == 0) return true;
      TControl* c = Target(x, y);
      if (!c) return true;
      const int steps = Event.WheelDelta > 0 ? 1 : -1;  // away from the player: up
      switch (c->Kind) {
        case TControlKind::ListBox: {
          auto* l = static_cast<TListBox*>(c);
          l->SetTopIndex(l->TopIndex() - 3 * steps);
          break;
        }
        case TControlKind::RichEdit:
        case TControlKind::ScrollBar:
          ScrollRich(-60 * steps);
          break;
        case TControlKind::TrackBar: {
          auto* t = static_cast<TTrackBar*>(c);
          t->SetValue(t->Value() + steps);
          break;
        }
        default:
          break;
      }
      return true;
    }
    case TInputEvent::MouseLeave:
      p.CloseHot = false;
      p.LastX = p.LastY = -1;
      SetHover(nullptr);
      return false;
    default:
      return false;
  }
}

}  // namespace q
