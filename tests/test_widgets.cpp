// The menu panel's widget model and its mouse dispatch, headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "menus/widgets/MenuPanel.h"
#include "menus/widgets/RichText.h"

namespace {

using namespace q;

// The caches are shared by all tests, so they are released once, after the last test, and not in a
// fixture's TearDown.
struct TCaches : ::testing::Environment {
  void TearDown() override { ReleaseWidgetCaches(); }
};
// Registered during static initialisation, before the tests run. gtest takes ownership of the
// object and deletes it, so nothing here may.
const auto* const kCaches = ::testing::AddGlobalTestEnvironment(new TCaches);

struct Widgets : ::testing::Test {
  void SetUp() override {
    ResetMenuForm();
    MenuForm.MenuPanel.SetBounds(100, 50, 400, 300);
    MenuForm.MenuPanel.Visible = true;
    MenuForm.MenuPanel.Enabled = true;
  }
  void TearDown() override { ResetMenuForm(); }
  // Panel-relative mouse events.
  static bool Send(TInputEvent::TKind k, int x, int y, TMouseButton b = mbLeft, int wheel = 0) {
    TInputEvent e;
    e.Kind = k;
    e.X = x + MenuForm.MenuPanel.Left;
    e.Y = y + MenuForm.MenuPanel.Top;
    e.Button = b;
    e.WheelDelta = wheel;
    return PanelHandleEvent(e);
  }
  static void Click(int x, int y) {
    Send(TInputEvent::MouseMove, x, y);
    Send(TInputEvent::MouseButtonDown, x, y);
    Send(TInputEvent::MouseButtonUp, x, y);
  }
  static TCheckRadioBox* Box(int n) {
    return static_cast<TCheckRadioBox*>(MenuForm.FindControl("CheckRadioBox" + std::to_string(n)));
  }
};

TEST_F(Widgets, InitialValuesOfTheForm) {
  // Reset again, because SetUp has already placed the panel and made it visible and enabled.
  ResetMenuForm();
  EXPECT_FALSE(MenuForm.MenuPanel.Visible);
  EXPECT_FALSE(MenuForm.MenuPanel.Enabled);
  EXPECT_FALSE(MenuForm.MenuPanel.ShowCloseButton);
  EXPECT_EQ(MenuForm.Controls().size(), 30u);
  for (TControl* c : MenuForm.Controls()) {
    EXPECT_FALSE(c->Visible) << c->Name;
    EXPECT_EQ(c->Tag, 0) << c->Name;
  }
  for (int i = 1; i <= 11; ++i) {
    EXPECT_TRUE(Box(i)->Radio);
    EXPECT_EQ(Box(i)->GroupIndex, 1);
    EXPECT_FALSE(Box(i)->Checked());
  }
  // Names are looked up without regard to case, and the panel itself can be found too. An unknown
  // name gives nullptr.
  EXPECT_EQ(MenuForm.FindControl("bUtToN4"), &MenuForm.Button4);
  EXPECT_EQ(MenuForm.FindControl("MENUPANEL"), &MenuForm.MenuPanel);
  EXPECT_EQ(MenuForm.FindControl("Button7"), nullptr);
}

TEST_F(Widgets, RadioGroupsByCode) {
  // Boxes 1..3 group 1, 4..5 group 2, 6 a check box.
  for (int i = 4; i <= 5; ++i) Box(i)->GroupIndex = 2;
  // Without this, box 6 would still be a radio button of group 1, and checking it would uncheck
  // boxes 1 to 3.
  Box(6)->Radio = false;
  Box(6)->GroupIndex = 0;
  struct Step {
    int box;
    bool value;
    std::vector<int> checked;  // boxes 1..6 checked afterwards
  };
  // Each step builds on the state left by the one before. Checking 4 leaves 2 checked, being in
  // another group; checking 5 then unchecks 4. The last step shows that code may uncheck a radio
  // button and leave its group with none checked.
  const Step steps[] = {
      {1, true, {1}},       {2, true, {2}},       {4, true, {2, 4}},    {6, true, {2, 4, 6}},
      {5, true, {2, 5, 6}}, {3, true, {3, 5, 6}}, {6, false, {3, 5}},   {3, false, {5}},
  };
  for (const Step& s : steps) {
    Box(s.box)->SetChecked(s.value);
    for (int i = 1; i <= 6; ++i) {
      const bool want = std::find(s.checked.begin(), s.checked.end(), i) != s.checked.end();
      EXPECT_EQ(Box(i)->Checked(), want) << "after box " << s.box << " := " << s.value << ", box " << i;
    }
  }
}

TEST_F(Widgets, ClicksFromCodeAndPlayer) {
  std::vector<std::string> clicks;
  for (int i = 1; i <= 3; ++i) {
    Box(i)->OnClick = [&](TControl& c) { clicks.push_back(c.Name); };
    // The boxes are 17 high with tops at 50, 70 and 90, so the clicks below at y 55 and 95 fall on
    // boxes 1 and 3.
    Box(i)->SetBounds(10, 30 + 20 * i, 100, 17);
    Box(i)->Visible = true;
  }
  Box(3)->Radio = false;
  Box(3)->GroupIndex = 0;
  Box(1)->SetChecked(true);  // code: checked -> click
  Box(1)->SetChecked(true);  // same value: nothing
  Box(2)->SetChecked(true);  // code: click of 2 only, 1 unchecked silently
  EXPECT_EQ(clicks, (std::vector<std::string>{"CheckRadioBox1", "CheckRadioBox2"}));
  clicks.clear();
  Click(20, 30 + 20 * 1 + 5);  // player checks radio 1
  EXPECT_TRUE(Box(1)->Checked());
  EXPECT_FALSE(Box(2)->Checked());
  Click(20, 30 + 20 * 1 + 5);  // a checked radio button stays checked, clicks again
  EXPECT_TRUE(Box(1)->Checked());
  Click(20, 30 + 20 * 3 + 5);  // the check box toggles
  EXPECT_TRUE(Box(3)->Checked());
  Click(20, 30 + 20 * 3 + 5);
  EXPECT_FALSE(Box(3)->Checked());
  // Box 2 is missing although the first click unchecked it: losing the check to another radio
  // button raises no click. The check box clicks both when it is set and when it is cleared.
  EXPECT_EQ(clicks, (std::vector<std::string>{"CheckRadioBox1", "CheckRadioBox1", "CheckRadioBox3", "CheckRadioBox3"}));
}

TEST_F(Widgets, SortedInsertUsesOneCaseOrder) {
  TListBox& l = MenuForm.ListBox1;
  // Set while the list is empty, so each Add below has to find its own place; nothing is sorted
  // afterwards.
  l.SetSorted(true);
  for (const char* s : {"b", "A", "a", "B", "_x", "Z", "\xE9t\xE9", "\xC9t\xE9", "10", "9"}) l.Add(s);
  // ASCII upper case only, then bytes; equals keep their order of insertion.
  const std::vector<std::string> want = {"10", "9", "A", "a", "b", "B", "Z", "_x", "\xC9t\xE9", "\xE9t\xE9"};
  // "_" (5F) lies between "Z" (5A) and "a" (61), so it comes after Z only because letters compare
  // as upper case. The bytes C9 and E9 are not folded and stay apart, and "10" precedes "9"
  // because text is compared, not numbers. "A" and "b" were added before "a" and "B".
  EXPECT_EQ(l.Items(), want);
  // Making a list sorted sorts it and keeps the selected item selected.
  TListBox& m = MenuForm.ListBox2;
  for (const char* s : {"delta", "Alpha", "charlie", "Bravo"}) m.Add(s);
  m.SetItemIndex(2);
  m.SetSorted(true);
  EXPECT_EQ(m.Items(), (std::vector<std::string>{"Alpha", "Bravo", "charlie", "delta"}));
  EXPECT_EQ(m.SelectedText(), "charlie");
  // Inserting before the selection moves the index with the item.
  m.Add("aardvark");
  // "aardvark" goes to the front, so "charlie" moves from 2 to 3 and the index has to follow.
  EXPECT_EQ(m.SelectedText(), "charlie");
}

TEST_F(Widgets, DeletingAndSelecting) {
  TListBox& l = MenuForm.ListBox1;
  for (const char* s : {"a", "b", "c", "d"}) l.Add(s);
  struct Case {
    int select, remove, index;
  };
  // In order: deleting the selected item clears the selection; deleting before it moves the index
  // from 2 to 1; deleting after it changes nothing; no selection stays none; an index outside the
  // list deletes nothing.
  const Case cases[] = {{1, 1, -1}, {2, 0, 1}, {1, 3, 1}, {-1, 0, -1}, {3, 7, 3}};
  for (const Case& c : cases) {
    l.Clear();
    for (const char* s : {"a", "b", "c", "d"}) l.Add(s);
    l.SetItemIndex(c.select);
    l.Delete(c.remove);
    EXPECT_EQ(l.ItemIndex(), c.index) << c.select << " " << c.remove;
  }
  // An index past the end clears the selection instead of being clamped to the last item.
  l.SetItemIndex(9);
  EXPECT_EQ(l.ItemIndex(), -1);
  EXPECT_EQ(l.SelectedText(), "");
}

TEST_F(Widgets, ItemIndexFromCodeScrollsIntoView) {
  TListBox& l = MenuForm.ListBox1;
  l.ItemHeight = 20;
  // Rows begin 2 pixels below the top edge, as the clicks in ListClickOnlyOnAnItem show; with the
  // same at the bottom, (104 - 4) / 20 gives 5 rows.
  l.SetBounds(10, 30, 150, 104);  // 5 rows
  for (int i = 0; i < 20; ++i) l.Add("item " + std::to_string(i));
  ASSERT_EQ(l.VisibleRows(), 5);
  struct Case {
    int index, top;
  };
  // The list scrolls no further than needed, starting from the previous case. Index 12 becomes the
  // last of five rows, so the top is 12 - 4 = 8; 10 is then visible already and nothing moves; 2
  // lies above and becomes the top. Clearing the selection does not scroll.
  for (const Case& c : {Case{12, 8}, Case{10, 8}, Case{2, 2}, Case{19, 15}, Case{-1, 15}, Case{0, 0}}) {
    l.SetItemIndex(c.index);
    EXPECT_EQ(l.TopIndex(), c.top) << c.index;
  }
}

TEST_F(Widgets, ListClickOnlyOnAnItem) {
  TListBox& l = MenuForm.ListBox1;
  l.ItemHeight = 20;
  l.SetBounds(10, 30, 150, 124);
  l.Visible = true;
  for (const char* s : {"one", "two", "three"}) l.Add(s);
  int clicks = 0;
  l.OnClick = [&](TControl&) { ++clicks; };
  // y is 57, and (57 - 32) / 20 gives row 1.
  Click(50, 32 + 20 * 1 + 5);  // on "two"
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(l.ItemIndex(), 1);
  // Row 4 is inside the list box but there are only three items, so neither the selection nor the
  // click count changes.
  Click(50, 32 + 20 * 4 + 5);  // below the last item
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(l.ItemIndex(), 1);
  // The wheel scrolls a long list by three items.
  for (int i = 0; i < 20; ++i) l.Add("more " + std::to_string(i));
  Send(TInputEvent::MouseWheel, 50, 60, mbLeft, -1);
  EXPECT_EQ(l.TopIndex(), 3);
  Send(TInputEvent::MouseWheel, 50, 60, mbLeft, +1);
  EXPECT_EQ(l.TopIndex(), 0);
  // A click on the inner scroll bar scrolls and is no item click.
  Click(10 + 150 - 5, 30 + 124 - 5);  // its down arrow
  EXPECT_EQ(l.TopIndex(), 1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, TrackBarChangeOnEveryNewValue) {
  TTrackBar& t = MenuForm.Trackbar1;
  std::vector<int> seen;
  t.OnChange = [&](TControl& c) { seen.push_back(static_cast<TTrackBar&>(c).Value()); };
  t.SetMinValue(0);
  t.SetMaxValue(255);
  t.SetValue(100);
  t.SetValue(100);
  t.SetValue(300);   // clamped to 255
  t.SetValue(255);   // the same
  t.SetMaxValue(200);  // moves the value into the range
  t.SetMinValue(0);
  EXPECT_EQ(seen, (std::vector<int>{100, 255, 200}));
  // By the player: the wheel steps by one, a press beside the thumb pages.
  seen.clear();
  t.SetBounds(20, 40, 211, 24);
  t.Visible = true;
  Send(TInputEvent::MouseMove, 25, 50);
  Send(TInputEvent::MouseWheel, 25, 50, mbLeft, -1);
  EXPECT_EQ(seen, (std::vector<int>{199}));
  Click(25, 50);  // left of the thumb: a tenth of the range down
  EXPECT_EQ(seen.back(), 179);
  // Dragging the thumb to the left end.
  t.SetValue(100);
  seen.clear();
  const int thumbX = 20 + (211 - 11) * 100 / 200 + 5;
  Send(TInputEvent::MouseButtonDown, thumbX, 50);
  Send(TInputEvent::MouseMove, thumbX - 50, 50);
  Send(TInputEvent::MouseMove, -500, 50);  // off the panel, still dragging
  Send(TInputEvent::MouseButtonUp, -500, 50);
  EXPECT_EQ(seen, (std::vector<int>{50, 0}));
}

TEST_F(Widgets, EnterAndLeave) {
  std::vector<std::string> log;
  auto hook = [&](TControl& c, const char* what) {
    c.OnMouseEnter = [&, what](TControl& s) { log.push_back(std::string("enter ") + s.Name); };
    c.OnMouseLeave = [&](TControl& s) { log.push_back(std::string("leave ") + s.Name); };
    (void)what;
  };
  hook(MenuForm.Button1, "");
  hook(MenuForm.Trackbar1, "");
  // The dispatch has to cope with an empty handler, which is why "leave Trackbar1" is missing from
  // the log below.
  MenuForm.Trackbar1.OnMouseLeave = nullptr;  // as the game: no leave handler
  MenuForm.Button1.SetBounds(10, 30, 100, 25);
  MenuForm.Button1.Visible = true;
  MenuForm.Trackbar1.SetBounds(10, 80, 100, 25);
  MenuForm.Trackbar1.Visible = true;
  MenuForm.Button2.SetBounds(10, 120, 100, 25);
  MenuForm.Button2.Visible = true;
  MenuForm.Button2.Enabled = false;
  hook(MenuForm.Button2, "");
  Send(TInputEvent::MouseMove, 20, 40);
  // A move within the same control logs nothing; enter and leave come only when the hovered
  // control changes.
  Send(TInputEvent::MouseMove, 25, 41);
  Send(TInputEvent::MouseMove, 20, 90);
  Send(TInputEvent::MouseMove, 20, 130);  // a disabled button: no enter
  Send(TInputEvent::MouseMove, 20, 40);
  // The event is not taken, yet Button1 still gets its leave.
  EXPECT_FALSE(Send(TInputEvent::MouseMove, -20, 40));  // off the panel
  EXPECT_EQ(log, (std::vector<std::string>{"enter Button1", "leave Button1", "enter Trackbar1", "enter Button1",
                                           "leave Button1"}));
  // Leaving the window leaves the control.
  log.clear();
  // Button1 has to be entered again first, since the move off the panel left nothing hovered.
  Send(TInputEvent::MouseMove, 20, 40);
  TInputEvent e;
  e.Kind = TInputEvent::MouseLeave;
  EXPECT_FALSE(PanelHandleEvent(e));
  EXPECT_EQ(log, (std::vector<std::string>{"enter Button1", "leave Button1"}));
}

TEST_F(Widgets, PanelTakesTheMouseOnlyOverIt) {
  EXPECT_TRUE(Send(TInputEvent::MouseMove, 5, 5));
  EXPECT_TRUE(Send(TInputEvent::MouseButtonDown, 5, 100));
  EXPECT_TRUE(Send(TInputEvent::MouseMove, 500, 500));  // a press began on it
  EXPECT_TRUE(Send(TInputEvent::MouseButtonUp, 500, 500));
  EXPECT_FALSE(Send(TInputEvent::MouseMove, 500, 500));
  EXPECT_FALSE(Send(TInputEvent::MouseButtonDown, 500, 500));
  EXPECT_FALSE(Send(TInputEvent::MouseButtonUp, 500, 500));
  TInputEvent key;
  key.Kind = TInputEvent::KeyDown;
  key.Key = VK_ESCAPE;
  key.X = MenuForm.MenuPanel.Left + 5;
  key.Y = MenuForm.MenuPanel.Top + 5;
  EXPECT_FALSE(PanelHandleEvent(key));  // keys never reach the panel
  MenuForm.MenuPanel.Visible = false;
  EXPECT_FALSE(Send(TInputEvent::MouseButtonDown, 5, 100));
}

TEST_F(Widgets, CloseButton) {
  int closes = 0;
  MenuForm.MenuPanel.OnClose = [&] { ++closes; MenuForm.MenuPanel.Visible = false; };
  const int x = 400 - 12, y = 10;
  Click(x, y);  // no close button yet
  EXPECT_EQ(closes, 0);
  MenuForm.MenuPanel.ShowCloseButton = true;
  Send(TInputEvent::MouseButtonDown, x, y);
  Send(TInputEvent::MouseButtonUp, x + 100, y);  // released elsewhere
  EXPECT_EQ(closes, 0);
  Click(x, y);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(Send(TInputEvent::MouseMove, x, y));
}

// Handlers that close the panel, rebuild every control or reassign events
// while the layer dispatches them.
TEST_F(Widgets, CallbacksThatChangeEverything) {
  // The buttons are members of MenuForm, so this reference stays valid through SetUp and
  // ResetValues, which change the control in place.
  TButton& b = MenuForm.Button1;
  b.SetBounds(10, 30, 100, 25);
  b.Visible = true;
  int clicks = 0;
  struct Case {
    const char* name;
    std::function<void()> onDown;
    int clicks;
  };
  // onDown runs during the press, and clicks is what the release then adds. A click needs the
  // button to be still there and under the mouse: moved to Left 200 it spans 200 to 300, and the
  // release at x 20 misses it. The last case gives 10 because the release must use the new
  // OnClick, not the one set at the press.
  const Case cases[] = {
      {"nothing", [] {}, 1},
      {"closes the panel", [] { MenuForm.MenuPanel.Visible = false; }, 0},
      {"hides the button", [&] { b.Visible = false; }, 0},
      {"rebuilds every control", [] { MenuForm.ResetValues(); }, 0},
      {"moves the button away", [&] { b.Left = 200; }, 0},
      {"replaces its own handlers", [&] { b.OnMouseDown = nullptr; b.OnClick = [&](TControl&) { clicks += 10; }; }, 10},
  };
  for (const Case& c : cases) {
    // Undoes the previous case, which may have hidden the panel or reset every control.
    SetUp();
    b.SetBounds(10, 30, 100, 25);
    b.Visible = true;
    clicks = 0;
    auto down = c.onDown;
    // The last case clears OnMouseDown from inside this very handler, so the dispatch must not
    // rely on the stored handler outliving the call.
    b.OnMouseDown = [down](TControl&, TMouseButton, int, int) { down(); };
    b.OnClick = [&](TControl&) { ++clicks; };
    Click(20, 40);
    EXPECT_EQ(clicks, c.clicks) << c.name;
    // The layer is still sound: more events, a paint.
    Send(TInputEvent::MouseMove, 30, 45);
    Send(TInputEvent::MouseWheel, 30, 45, mbLeft, 1);
    std::vector<TRectI> changed;
    PanelOverlay(changed);
  }
  // A click handler that rebuilds and shows the button again elsewhere, and
  // an enter handler of a control that the leave handler of another hides.
  SetUp();
  b.SetBounds(10, 30, 100, 25);
  b.Visible = true;
  b.OnClick = [&](TControl&) {
    // This also resets the panel, so its bounds and flags have to be set again before the button
    // can show.
    MenuForm.ResetValues();
    MenuForm.MenuPanel.SetBounds(100, 50, 400, 300);
    MenuForm.MenuPanel.Visible = MenuForm.MenuPanel.Enabled = true;
    b.SetBounds(10, 130, 100, 25);
    b.Visible = true;
  };
  Click(20, 40);
  // The new position shows that the handler ran to its end after resetting the control it was
  // called for.
  EXPECT_EQ(b.Top, 130);
  TButton& b2 = MenuForm.Button2;
  b2.SetBounds(10, 200, 100, 25);
  b2.Visible = true;
  int enters2 = 0;
  b2.OnMouseEnter = [&](TControl&) { ++enters2; };
  // Leave runs before enter, so Button2 is already hidden when its turn comes. It must get no
  // enter and must not be kept as the hovered control.
  b.OnMouseLeave = [&](TControl&) { b2.Visible = false; };
  Send(TInputEvent::MouseMove, 20, 140);
  Send(TInputEvent::MouseMove, 20, 210);
  EXPECT_EQ(enters2, 0);
  EXPECT_EQ(HoveredControl(), nullptr);
}

TEST_F(Widgets, LabelsSizeThemselves) {
  TLabel& l = MenuForm.Label1;
  l.Caption = "Ab";
  l.UpdateAutoSize();
  const int w1 = l.Width, h1 = l.Height;
  // Only lower bounds are checked, because the exact pixel sizes depend on the font.
  EXPECT_GT(w1, 5);
  EXPECT_GT(h1, 10);
  l.Caption = "Ab\r\nAbcdef\r\nx";
  l.UpdateAutoSize();
  EXPECT_GT(l.Width, w1);
  // CR LF counts as one line break, so three lines are exactly three times as high as one.
  EXPECT_EQ(l.Height, 3 * h1);
  l.AutoSize = false;
  l.Width = 7;
  l.UpdateAutoSize();
  EXPECT_EQ(l.Width, 7);
  // Points are converted at 96 dots per inch: 10 * 96 / 72 = 13.3, rounded to 13, and 12 gives 16.
  // The result is never below 1, even for a negative size.
  EXPECT_EQ(FontPixels(10), 13);
  EXPECT_EQ(FontPixels(12), 16);
  EXPECT_EQ(FontPixels(-5), 1);
}

TEST(FormColor, Conversion) {
  // The first argument holds blue in its high byte and red in its low byte; the result is ARGB
  // with full alpha.
  EXPECT_EQ(FormColorToColor32(0x0000FF, 0), 0xFFFF0000u);  // red in the form's BGR order
  EXPECT_EQ(FormColorToColor32(0xFF0000, 0), 0xFF0000FFu);
  EXPECT_EQ(FormColorToColor32(-16777208, 0x12345678u), 0x12345678u);  // a system colour
  // One above the largest plain colour, FFFFFF. Values outside that range, negative ones included,
  // return the second argument unchanged, without alpha being added.
  EXPECT_EQ(FormColorToColor32(0x1000000, 7u), 7u);
}

// ------------------------------------------------------------------ RTF

std::string Texts(const TRichParagraph& p) {
  // Runs split wherever the formatting changes; joining them lets a test check the text of a
  // paragraph regardless of the splits.
  std::string s;
  for (const auto& r : p.Runs) s += r.Text;
  return s;
}

TEST(RichText, ParagraphsAndEscapes) {
  struct Case {
    const char* rtf;
    std::vector<std::string> paragraphs;
  };
  const Case cases[] = {
      {"{\\rtf1 Hello\\par World}", {"Hello", "World"}},
      {"{\\rtf1 K\\'e4se \\'fc\\'df}", {"K\xC3\xA4se \xC3\xBC\xC3\x9F"}},
      {"{\\rtf1 a\\line b\\tab c\\par}", {"a\nb\tc"}},
      {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\*\\generator x;}{\\info{\\title T}}Text}", {"Text"}},
      {"{\\rtf1 \\u8364?uro \\uc2\\u8212xx!}", {"\xE2\x82\xACuro \xE2\x80\x94!"}},
      {"{\\rtf1 \\{x\\}\\\\ \\unknownword12 y}", {"{x}\\ y"}},
      {"{\\rtf1 cut {\\b off", {"cut off"}},
      {"plain line\nsecond \xC4", {"plain line", "second \xC3\x84"}},
  };
  for (const Case& c : cases) {
    const TRichDocument d = ParseRtf(c.rtf);
    std::vector<std::string> got;
    for (const auto& p : d.Paragraphs) got.push_back(Texts(p));
    EXPECT_EQ(got, c.paragraphs) << c.rtf;
  }
}

TEST(RichText, StylesColoursAlignment) {
  // The colour table starts with an empty entry, so index 0 is the automatic colour, 1 is red and
  // 2 is the blue.
  const TRichDocument d = ParseRtf(
      "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}"
      "\\qc\\fs32 {\\b Big}\\par\\pard plain {\\i it}{\\ul u\\ulnone n}\\cf2 blue\\cf0 auto\\par\\qr\\cf1 red\\par}");
  ASSERT_EQ(d.Paragraphs.size(), 3u);
  const auto& p0 = d.Paragraphs[0];
  EXPECT_EQ(p0.Alignment, taCenter);
  ASSERT_EQ(p0.Runs.size(), 1u);
  EXPECT_TRUE(p0.Runs[0].Bold);
  // \fs counts half points, so 32 means 16 points.
  EXPECT_EQ(p0.Runs[0].HalfPoints, 32);
  const auto& p1 = d.Paragraphs[1];
  EXPECT_EQ(p1.Alignment, taLeft);
  std::vector<std::string> texts;
  for (const auto& r : p1.Runs) texts.push_back(r.Text);
  // The blank after a control word only ends that word, so "it" and "blue" have no leading blank,
  // while the one after "plain" is text.
  EXPECT_EQ(texts, (std::vector<std::string>{"plain ", "it", "u", "n", "blue", "auto"}));
  EXPECT_TRUE(p1.Runs[1].Italic);
  EXPECT_TRUE(p1.Runs[2].Underline);
  EXPECT_FALSE(p1.Runs[3].Underline);
  EXPECT_TRUE(p1.Runs[4].HasColor);
  // Red is in the high byte here, the reverse of the form colours tested above.
  EXPECT_EQ(p1.Runs[4].Color, 0x0080FFu);
  EXPECT_FALSE(p1.Runs[5].HasColor);
  EXPECT_EQ(p1.Runs[0].HalfPoints, 32);  // \pard keeps character formatting
  const auto& p2 = d.Paragraphs[2];
  EXPECT_EQ(p2.Alignment, taRight);
  EXPECT_EQ(p2.Runs[0].Color, 0xFF0000u);
}

TEST(RichText, LayoutWrapsAndMeasures) {
  TRichDocument d = ParseRtf("{\\rtf1 one two three four five six seven eight nine ten\\par x}");
  TRichDefaults def;
  TRichLayout wide(d, def, 2000), narrow(d, def, 80);
  EXPECT_GT(narrow.Height(), wide.Height());
  // A lower bound only, since where the lines wrap depends on the font's widths. At 2000 pixels
  // nothing wraps, which leaves exactly one line per paragraph.
  EXPECT_GE(narrow.LineTops().size(), 4u);
  EXPECT_EQ(wide.LineTops().size(), 2u);
}

}  // namespace
