// The menu panel and its controls: a model free of SDL, its mouse dispatch
// and its painter (the panel is drawn into a bitmap of its own that the
// display composes over the scene at present time).
//
// Coordinates: a control's Left and Top are pixels from the panel's top-left
// corner (the caption bar included: the bar covers rows 0..20 of the panel);
// the panel's Left and Top are scene pixels.
//
// Properties are plain fields where setting them has no side effect (the
// painter finds what changed by comparing with what it drew last). Where
// setting a value must do something (a radio box unchecks its group, the
// track bar fires OnChange, a list keeps its order and selection) the value
// is private and set through a method.
//
// Events are std::function members; none is set by the layer itself. A
// handler may do anything, also close the panel, rebuild every control, hide
// the control it was called for or ask the game to quit: the layer checks its
// target again after each call and drops what no longer applies.
//
// No control takes keyboard focus: keys never reach the panel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Display.h"

namespace q {

// A colour in the form library's encoding: 0x00BBGGRR, system colours
// negative (painted in the panel's own text colour).
using TColor = std::int32_t;
constexpr TColor clDefault = -0x7FFFFFFF;  // "the control's usual colour"
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
// Our 32-bit colour of a form colour; Fallback for system colours and values
// above 0xFFFFFF.
TColor32 FormColorToColor32(TColor C, TColor32 Fallback);

// Text alignment; the numbers are the codes of the menu scripts.
enum TAlignment : std::uint8_t { taLeft = 0, taCenter = 1, taRight = 2 };

// Font of a control: Size in points at 96 dots per inch (10 points are 13
// pixels), Liberation Sans, bold or plain. 8-bit text is Windows-1252.
struct TWidgetFont {
  int Size = 10;
  bool Bold = true;
  TColor Color = clDefault;
  bool operator==(const TWidgetFont&) const = default;
};
// Pixel height (em) of a point size: round(Size * 96 / 72), at least 1, at most 200.
int FontPixels(int Size);

enum class TControlKind : std::uint8_t {
  Panel, Image, Label, Button, ListBox, CheckRadioBox, TrackBar, RichEdit, ScrollBar
};

class TControl;
struct TRichDocument;
using TNotifyEvent = std::function<void(TControl& Sender)>;
using TMouseEvent = std::function<void(TControl& Sender, TMouseButton Button, int X, int Y)>;

class TControl {
 public:
  TControl(std::string name, TControlKind kind) : Name(std::move(name)), Kind(kind) {}
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl() = default;

  const std::string Name;  // as on the form: "Button3", "CheckRadioBox11"
  const TControlKind Kind;

  int Tag = 0;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = false;
  bool Enabled = true;
  std::string Hint;  // shown by the game's help handlers, not by the layer
  bool ShowHint = false;
  int Cursor = 0;    // cursor index (0 system, 1 and 2 the game's cursors)
  TWidgetFont Font;

  // Fired by the layer (never by setting a property, except where a method says so).
  TNotifyEvent OnClick;       // a full click (press and release on the control)
  TMouseEvent OnMouseDown;    // a button pressed on the control (X, Y control-relative)
  TNotifyEvent OnMouseEnter;  // the pointer came over the control
  TNotifyEvent OnMouseLeave;  // the pointer left it (also when it was hidden under the pointer)

  TRectI BoundsRect() const { return {Left, Top, Left + Width, Top + Height}; }
  void SetBounds(int L, int T, int W, int H) { Left = L; Top = T; Width = W; Height = H; }
};

// A picture control: MenuImage (the screen's picture) and Image1 (the menu
// previews). When Source is set, the control shows that bitmap (at its own
// size, cut to the control) instead of Picture: BuildMenuScreen points
// Image1 at the renderer's Image1 bitmap, which the previews draw into.
class TImage : public TControl {
 public:
  using TControl::TControl;
  TBitmap32 Picture;
  const TBitmap32* Source = nullptr;
  bool AutoSize = true;
  // Picture := P; with AutoSize the control takes its size.
  void SetPicture(TBitmap32 P);
  // Call after drawing into Picture directly (a Source is compared by the painter itself).
  void Changed() { ++Revision; }
  std::uint32_t Revision = 0;
  const TBitmap32& Shown() const { return Source ? *Source : Picture; }
};

// A text label: lines split at CR LF (or a lone LF), aligned within the
// control, never wrapped. With AutoSize (the default) Width and Height follow
// the text: they are brought up to date by UpdateAutoSize, which the layer
// calls before it paints or hit-tests and the interpreter calls after a label
// block. Greyed when disabled.
class TLabel : public TControl {
 public:
  using TControl::TControl;
  std::string Caption;
  TAlignment Alignment = taLeft;
  bool AutoSize = true;
  void UpdateAutoSize();

 private:
  // The text last measured and its size.
  std::string SizedCaption_;
  TWidgetFont SizedFont_;
  int SizedW_ = -1, SizedH_ = 0;
};

// A push button: normal, hovered, pressed and disabled looks.
class TButton : public TControl {
 public:
  using TControl::TControl;
  std::string Caption;
  std::string SkinDataName = "button";  // kept for the scripts; the look does not depend on it
};

// A check box (Radio false) or a radio button of group GroupIndex.
// SetChecked(true) on a radio button unchecks every other radio button of
// its group, whether the player clicked or code set it. Setting Checked from
// code fires OnClick when the value changes and the box ends up checked, or
// when a check box changes either way (radio buttons unchecked by their
// group fire nothing). A click by the player toggles a check box, checks a
// radio button (a checked radio button stays checked) and then fires OnClick.
class TCheckRadioBox : public TControl {
 public:
  using TControl::TControl;
  std::string Caption;
  int GroupIndex = 1;
  bool Radio = true;
  std::string SkinDataName = "radiobox";
  bool Checked() const { return Checked_; }
  void SetChecked(bool V);

 private:
  friend struct TPanelAccess;
  bool Checked_ = false;
};

// A list box. Items are kept in order when Sorted (the one case-insensitive
// order of ListCompare, see below; equal names keep their insertion order).
// ItemIndex -1 is no selection. Setting the index from code scrolls the item
// into view. Deleting the selected item leaves no selection; deleting one
// before it moves the index with the item. OnClick fires only for a click on
// an item (not on empty space below the items, nor on the inner scroll bar);
// the item is selected before OnClick. The mouse wheel scrolls by 3 items.
class TListBox : public TControl {
 public:
  using TControl::TControl;
  TAlignment Alignment = taLeft;
  int ItemHeight = 18;  // pixels per item (the scripts' item height); at least 1 when drawn

  int Count() const { return static_cast<int>(Items_.size()); }
  const std::string& Item(int I) const { return Items_.at(static_cast<std::size_t>(I)); }
  const std::vector<std::string>& Items() const { return Items_; }
  // Appends (unsorted) or inserts in order after its equals (sorted); returns its index.
  int Add(const std::string& S);
  void Delete(int I);  // out of range: nothing
  void Clear();        // no items, no selection, scrolled to the top
  bool Sorted() const { return Sorted_; }
  // Making the list sorted sorts its items (stable); the selected item stays selected.
  void SetSorted(bool V);
  int ItemIndex() const { return ItemIndex_; }
  // -1 or an index of an item (others count as -1); scrolls the item into view.
  void SetItemIndex(int I);
  // The selected item's text, "" without a selection.
  std::string SelectedText() const;
  int TopIndex() const { return TopIndex_; }
  void SetTopIndex(int I);  // kept within 0..Count - visible rows
  int VisibleRows() const;  // whole rows that fit the inner height
  std::uint32_t Revision() const { return Revision_; }

 private:
  friend struct TPanelAccess;
  std::vector<std::string> Items_;
  bool Sorted_ = false;
  int ItemIndex_ = -1;
  int TopIndex_ = 0;
  std::uint32_t Revision_ = 0;
};

// A horizontal track bar. OnChange fires on every change of Value, by the
// player (press or drag of the thumb, a press beside it pages by a tenth of
// the range, the wheel steps by 1) or by code (SetValue, and SetRange when it
// moves the value into the new range), never when the value stays the same.
// It has no OnMouseLeave of its own use to the game, but fires it like any control.
class TTrackBar : public TControl {
 public:
  using TControl::TControl;
  TNotifyEvent OnChange;
  int MinValue() const { return Min_; }
  int MaxValue() const { return Max_; }
  int Value() const { return Value_; }
  // Value clamped to MinValue..MaxValue.
  void SetValue(int V);
  void SetMinValue(int V);  // MaxValue is raised to it when below; Value follows into range
  void SetMaxValue(int V);  // MinValue is lowered to it when above; Value follows into range

 private:
  friend struct TPanelAccess;
  int Min_ = 0, Max_ = 10, Value_ = 0;
};

// The vertical scroll bar beside the rich-text box. The layer keeps it in
// step with RichEdit1: Max is the document height less the box height (at
// least 0), PageSize the box height, Position the box's scroll offset in
// pixels. Arrows step by 20 pixels, a press on the track pages, the thumb
// drags, the wheel steps by 60 pixels.
class TScrollBar : public TControl {
 public:
  using TControl::TControl;
  int Position = 0, Max = 0, PageSize = 1;
};

// A read-only, word-wrapping rich-text box. LoadRichText reads our RTF
// subset (RichText.h); AddLine appends a paragraph of plain 8-bit text in the
// box's Font and Alignment; Clear empties it. Color is the background.
class TRichEdit : public TControl {
 public:
  TRichEdit(std::string name, TControlKind kind);
  ~TRichEdit() override;
  TAlignment Alignment = taLeft;
  TColor Color = clDefault;
  void Clear();
  void AddLine(const std::string& Text);
  void LoadRichText(std::string_view Rtf);
  bool Empty() const;
  // Scroll offset in pixels (kept within the document by the layer).
  int ScrollY = 0;
  std::uint32_t Revision() const { return Revision_; }
  // The document (RichText.h).
  const TRichDocument& Document() const { return *Doc_; }

 private:
  friend struct TPanelAccess;
  std::unique_ptr<TRichDocument> Doc_;
  std::uint32_t Revision_ = 0;
};

// The panel: a frame, a 21-pixel caption bar with the caption and, when
// ShowCloseButton, a close button at its right end that fires OnClose.
class TMenuPanel : public TControl {
 public:
  using TControl::TControl;
  static constexpr int CaptionHeight = 21;
  std::string Caption;
  bool ShowCloseButton = false;
  std::function<void()> OnClose;
};

// The form's components of the menu, in the form's component order.
struct TMenuForm {
  TMenuForm();
  TMenuPanel MenuPanel{"MenuPanel", TControlKind::Panel};
  TImage MenuImage{"MenuImage", TControlKind::Image};
  TLabel Label1{"Label1", TControlKind::Label}, Label2{"Label2", TControlKind::Label},
      Label3{"Label3", TControlKind::Label}, Label4{"Label4", TControlKind::Label},
      Label5{"Label5", TControlKind::Label};
  TImage Image1{"Image1", TControlKind::Image};
  TButton Button1{"Button1", TControlKind::Button}, Button2{"Button2", TControlKind::Button},
      Button3{"Button3", TControlKind::Button}, Button4{"Button4", TControlKind::Button},
      Button5{"Button5", TControlKind::Button}, Button6{"Button6", TControlKind::Button};
  TListBox ListBox1{"ListBox1", TControlKind::ListBox}, ListBox2{"ListBox2", TControlKind::ListBox},
      ListBox3{"ListBox3", TControlKind::ListBox};
  TCheckRadioBox CheckRadioBox1{"CheckRadioBox1", TControlKind::CheckRadioBox},
      CheckRadioBox2{"CheckRadioBox2", TControlKind::CheckRadioBox},
      CheckRadioBox3{"CheckRadioBox3", TControlKind::CheckRadioBox},
      CheckRadioBox4{"CheckRadioBox4", TControlKind::CheckRadioBox},
      CheckRadioBox5{"CheckRadioBox5", TControlKind::CheckRadioBox},
      CheckRadioBox6{"CheckRadioBox6", TControlKind::CheckRadioBox},
      CheckRadioBox7{"CheckRadioBox7", TControlKind::CheckRadioBox},
      CheckRadioBox8{"CheckRadioBox8", TControlKind::CheckRadioBox},
      CheckRadioBox9{"CheckRadioBox9", TControlKind::CheckRadioBox},
      CheckRadioBox10{"CheckRadioBox10", TControlKind::CheckRadioBox},
      CheckRadioBox11{"CheckRadioBox11", TControlKind::CheckRadioBox};
  TTrackBar Trackbar1{"Trackbar1", TControlKind::TrackBar};
  TRichEdit RichEdit1{"RichEdit1", TControlKind::RichEdit};
  TScrollBar ScrollBar1{"ScrollBar1", TControlKind::ScrollBar};

  // Every control on the panel (all but MenuPanel), in the form's order;
  // drawn in this order (MenuImage first, at the back).
  const std::vector<TControl*>& Controls() { return Controls_; }
  // A control by name, letter case ignored (MenuPanel included); null when none.
  TControl* FindControl(std::string_view Name);
  // The form's initial values: panel hidden and disabled, no close button;
  // every control hidden, enabled, Tag 0, empty texts, bold 10-point font;
  // check and radio boxes radio items of group 1, unchecked; lists empty,
  // unsorted; track bar 0..10 at 0; the scroll bar as wide as a list's
  // (its only size the scripts do not set); events kept (see ResetMenuForm).
  void ResetValues();

 private:
  std::vector<TControl*> Controls_;
};

extern TMenuForm MenuForm;

// The form's initial values again, events cleared, the painter's memory and
// the pointer state forgotten (tests).
void ResetMenuForm();

// Gives back the layouts and the font caches of cairo and fontconfig (at the
// program's end, and for tests under the leak checker); text drawn later
// opens them again.
void ReleaseWidgetCaches();

// The order of sorted list boxes: ASCII upper case, then unsigned bytes.
// The menu module installs its own CompareNamesNoCase here (the same rule),
// so that one function orders every list the game shows.
extern int (*ListCompare)(const std::string& A, const std::string& B);
int WidgetCompareNoCase(const std::string& A, const std::string& B);

// Mouse events (scene coordinates): true when the panel took the event (the
// panel is visible and the pointer is over it, or a press or drag began on
// it). Other kinds of events are never taken. A hidden panel takes nothing.
bool PanelHandleEvent(const TInputEvent& Event);

// Repaints what changed since the last call into the panel's own bitmap and
// returns it with its scene position; Picture is null while the panel is
// hidden. Changed receives the scene rectangles that differ from the last
// call (all of the panel after it was shown, moved, resized or hidden; none
// when nothing changed).
TOverlay PanelOverlay(std::vector<TRectI>& Changed);

// The control under a panel-relative point (topmost, visible; MenuImage
// counts, since it takes no clicks the layer ignores it), or null.
TControl* ControlAt(int X, int Y);
// The control the pointer is over for the enter and leave events, or null.
TControl* HoveredControl();

}  // namespace q
