// Shared between the widget model, its dispatch and its painter (not for use
// outside menus/widgets).
#pragma once

#include <memory>

#include "menus/widgets/MenuPanel.h"
#include "menus/widgets/RichText.h"

namespace q {

struct TPanelAccess {
  static bool& Checked(TCheckRadioBox& C) { return C.Checked_; }
  static std::unique_ptr<TRichDocument>& Doc(TRichEdit& R) { return R.Doc_; }
  static std::uint32_t& Revision(TRichEdit& R) { return R.Revision_; }
};

// What the pointer is doing.
enum class TPointerPart : std::uint8_t {
  None, Body, Close, Caption, Thumb, ArrowUp, ArrowDown, PageUp, PageDown, ListScroll
};
struct TPointerState {
  TControl* Hover = nullptr;      // enter fired, leave not yet
  TControl* Captured = nullptr;   // a press began on it
  TPointerPart Part = TPointerPart::None;
  bool OnPanel = false;           // a press began on the panel (capture of the panel)
  bool CloseHot = false;          // pointer over the close button
  bool PressedInside = true;      // the captured control is under the pointer
  int GrabOffset = 0;             // thumb drags: pointer minus thumb start
  int LastX = -1, LastY = -1;     // panel-relative pointer
};
TPointerState& Pointer();

// Geometry shared by the painter and the dispatch (panel-relative).
TRectI CloseButtonRect(const TMenuPanel& P);
struct TScrollGeom {
  TRectI Up, Down, Track, Thumb;
};
// A vertical scroll bar in Bar, Position in 0..Max, Page the visible amount.
TScrollGeom ScrollGeometry(const TRectI& Bar, int Position, int Max, int Page);
// Position for a thumb whose top is at ThumbTop.
int ScrollPositionAt(const TScrollGeom& G, int ThumbTop, int Max);
constexpr int ScrollBarWidth = 14;
// The list's item area and its inner scroll bar (empty when all items fit).
TRectI ListItemArea(const TListBox& L);
TRectI ListScrollBar(const TListBox& L);
// The track bar's groove and thumb.
constexpr int TrackThumbWidth = 11;
TRectI TrackGroove(const TTrackBar& T);
TRectI TrackThumb(const TTrackBar& T);
int TrackValueAtThumb(const TTrackBar& T, int ThumbLeft);

// The rich-text box's layout (kept while the document, width and font stay).
const TRichLayout& RichLayoutOf(TRichEdit& R);
// RichEdit1's scroll offset and ScrollBar1 in step with the document.
void SyncRichScroll();
// Every label with AutoSize brought up to date.
void UpdateAllAutoSizes();

void ResetPainterState();
void ResetRichLayouts();

// Palette of the panel (the board "Purple").
namespace pal {
constexpr TColor32 Frame = 0xFF4E3A6E, FrameLight = 0xFF7A5FA6, FrameDark = 0xFF120818;
constexpr TColor32 Caption1 = 0xFF5A367E, Caption2 = 0xFF31234A, CaptionText = 0xFFFFF4D6;
constexpr TColor32 Back = 0xFF221832, Field = 0xFF31234A, FieldRim = 0xFF4E3A6E;
constexpr TColor32 Text = 0xFFFFF4D6, TextGrey = 0xFF7E6C96, LabelInk = 0xFFC9B8E6;
constexpr TColor32 Gold = 0xFFF0C860, GoldDark = 0xFFB08A30;
constexpr TColor32 Button = 0xFF4A2F6C, ButtonHot = 0xFF6A4596, ButtonDown = 0xFF2C1A44, ButtonOff = 0xFF352A44;
constexpr TColor32 Select = 0xFFF0C860, SelectText = 0xFF221832;
constexpr TColor32 Scroll = 0xFF3A2A54, ScrollThumb = 0xFF7A5FA6;
}  // namespace pal

}  // namespace q
