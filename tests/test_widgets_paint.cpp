// The menu panel's painter: a panel with every control, what a change repaints.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "menus/widgets/MenuPanel.h"

namespace {

using namespace q;

// Keeps a picture for looking at (the build folder's widgets-*.png).
void SavePng(const TBitmap32& b, const std::string& name) {
  // Cairo's RGB24 format still uses 32 bits per pixel and ignores the top byte, so a row of the
  // bitmap can be copied as it is, four bytes per pixel.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, b.Width(), b.Height());
  cairo_surface_flush(s);
  unsigned char* d = cairo_image_surface_get_data(s);
  // Cairo chooses the row length and may pad it, so rows are copied one by one at stride distance
  // instead of in one block.
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < b.Height(); ++y)
    std::memcpy(d + static_cast<std::ptrdiff_t>(y) * stride, b.ScanLine(y), static_cast<std::size_t>(b.Width()) * 4);
  // Cairo has to be told that its pixels were written directly, just as the flush above has to
  // come before that access.
  cairo_surface_mark_dirty(s);
  cairo_surface_write_to_png(s, (std::string(QUILLORY_WIDGET_ARTEFACTS) + "/" + name).c_str());
  cairo_surface_destroy(s);
}

// A panel with every control, in German.
void BuildShowcase() {
  // MenuForm is shared by the tests, so the build starts from the reset state and sets what
  // differs from it.
  ResetMenuForm();
  TMenuForm& f = MenuForm;
  f.MenuPanel.SetBounds(100, 60, 600, 460);
  // The captions are single-byte text: \xFC is ü and \xDF is ß. The literal is split before "e"
  // because a hex escape takes in every hex digit that follows; "Zur\xFC" "ck" is split for the
  // same reason.
  f.MenuPanel.Caption = "Einstellungen \x96 Gr\xFC\xDF" "e";
  f.MenuPanel.ShowCloseButton = true;
  f.MenuPanel.Visible = f.MenuPanel.Enabled = true;
  // 439 is the panel height of 460 less the 21 rows above the picture, so it ends at the panel's
  // lower edge.
  TBitmap32 pic(600, 439);
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x)
      pic.SetPixel(x, y, Color32(static_cast<std::uint8_t>(0x24 + y / 12), 0x14, static_cast<std::uint8_t>(0x38 + x / 12)));
  f.MenuImage.SetPicture(std::move(pic));
  f.MenuImage.Top = 21;
  f.MenuImage.Visible = true;
  auto label = [](TLabel& l, int x, int y, const std::string& s, TAlignment a = taLeft) {
    l.Left = x;
    l.Top = y;
    l.Caption = s;
    l.Alignment = a;
    l.Visible = true;
  };
  // The closing bar plays the text caret; OnlyWhatChangedIsRepainted later sets the same caption
  // without it.
  label(f.Label1, 20, 32, "Spieler: J\xFCrgen M\xFCller|");
  f.Label1.Font.Size = 12;
  label(f.Label2, 20, 56, "Zeile eins\r\nzweite, l\xE4ngere Zeile\r\nrechts", taRight);
  label(f.Label3, 20, 112, "\xC4 \xD6 \xDC \xE4 \xF6 \xFC \xDF  (deaktiviert)");
  f.Label3.Enabled = false;
  f.Label3.Font.Color = 0x00FFFF;
  const char* caps[] = {"Spielen", "Zur\xFC" "ck", "Stil 1", "Beenden", "Hilfe", "Aus"};
  TButton* bs[] = {&f.Button1, &f.Button2, &f.Button3, &f.Button4, &f.Button5, &f.Button6};
  for (int i = 0; i < 6; ++i) {
    // Button2 lands at x 120 to 212 and y 400 to 426. The hover tests aim at these places and
    // compare exact rectangles, so moving a button means changing them too.
    bs[i]->SetBounds(20 + i * 100, 400, 92, 26);
    bs[i]->Caption = caps[i];
    bs[i]->Visible = i < 4;
  }
  f.Button4.Enabled = false;
  f.Button5.SetBounds(420, 400, 80, 26);
  f.Button5.Visible = true;
  TCheckRadioBox* cb[] = {&f.CheckRadioBox1, &f.CheckRadioBox2, &f.CheckRadioBox3, &f.CheckRadioBox4,
                          &f.CheckRadioBox5, &f.CheckRadioBox6};
  const char* cc[] = {"Leicht", "Mittel", "Schwer", "Ger\xE4usche", "Vollbild", "Eigener Zeiger"};
  for (int i = 0; i < 6; ++i) {
    // Two columns of three: i = 4 gives x = 20 + 150 = 170 and y = 140 + 22 = 162.
    cb[i]->SetBounds(20 + (i / 3) * 150, 140 + (i % 3) * 22, 140, 18);
    cb[i]->Caption = cc[i];
    cb[i]->Visible = true;
    if (i >= 3) {
      cb[i]->Radio = false;
      cb[i]->GroupIndex = 0;
    }
  }
  f.CheckRadioBox2.SetChecked(true);
  f.CheckRadioBox4.SetChecked(true);
  f.CheckRadioBox5.Enabled = false;
  f.ListBox1.SetBounds(330, 32, 120, 130);
  // Ten entries of 18 pixels need 180, more than the box height of 130, so the list cannot show
  // them all at once.
  f.ListBox1.ItemHeight = 18;
  f.ListBox1.SetSorted(true);
  for (const char* s : {"Drache", "\xC4gypten", "Br\xFC" "cke", "Festung", "Turm", "Schildkr\xF6te", "Pyramide", "Stern",
                        "Wolke", "Adler"})
    f.ListBox1.Add(s);
  f.ListBox1.SetItemIndex(2);
  f.ListBox1.Visible = true;
  f.ListBox2.SetBounds(460, 32, 120, 80);
  for (const char* s : {"Eins", "Zwei"}) f.ListBox2.Add(s);
  f.ListBox2.Alignment = taCenter;
  f.ListBox2.Visible = true;
  f.Trackbar1.SetBounds(20, 220, 200, 24);
  f.Trackbar1.SetMaxValue(255);
  f.Trackbar1.SetValue(153);
  f.Trackbar1.Visible = true;
  f.RichEdit1.SetBounds(20, 252, 380, 140);
  // The text must be taller than its box of 140 pixels, because RichTextScrollsWithItsBar needs a
  // scroll range above zero.
  f.RichEdit1.LoadRichText(
      "{\\rtf1{\\colortbl;\\red240\\green200\\blue96;}\\qc\\b\\fs28 Anleitung\\par\\pard\\b0\\fs20 "
      "Ziel des Spiels ist es, alle Steine paarweise abzur\\'e4umen. Ein Stein ist frei, wenn links oder rechts "
      "kein Stein liegt und keiner auf ihm. {\\i Tipp:} \\cf1 Gr\\'fc\\'dfe\\cf0  an alle Sp\\'e4ter-Spieler.\\par"
      "\\ul Zweiter Absatz\\ulnone : lang genug, um den Kasten zu f\\'fcllen, damit die Bildlaufleiste etwas zu tun "
      "hat. Noch eine Zeile, und noch eine, und noch eine weitere Zeile.\\par\\qr rechts\\par"
      "\\pard Dritter Absatz\\line mit Zeilenumbruch\\tab und Tabulator.\\par Vierter Absatz.\\par}");
  f.RichEdit1.Visible = true;
  f.ScrollBar1.SetBounds(405, 252, 16, 140);
  f.ScrollBar1.Visible = true;
  TBitmap32 prev(130, 98);
  prev.Clear(0xFF304060);
  for (int x = 10; x < 120; ++x) prev.SetPixel(x, 49, 0xFFF0C860);
  f.Image1.Source = &prev;
  // Source holds a pointer, so the bitmap has to outlive this function. Assigning it anew on each
  // build also undoes the pixel that a test draws into it.
  static TBitmap32 keep;
  keep = prev;
  f.Image1.Source = &keep;
  f.Image1.SetBounds(460, 130, 130, 98);
  f.Image1.Visible = true;
}

struct Painter : ::testing::Test {
  void TearDown() override { ResetMenuForm(); }
};

TEST_F(Painter, EveryControlOnePicture) {
  BuildShowcase();
  // Hover a button, press nothing.
  TInputEvent e;
  e.Kind = TInputEvent::MouseMove;
  // Events use screen coordinates: the panel's corner (100, 60) plus a point inside Button1.
  e.X = 100 + 30;
  e.Y = 60 + 410;
  PanelHandleEvent(e);
  std::vector<TRectI> changed;
  const TOverlay o = PanelOverlay(changed);
  ASSERT_NE(o.Picture, nullptr);
  EXPECT_EQ(o.Left, 100);
  EXPECT_EQ(o.Top, 60);
  ASSERT_EQ(changed.size(), 1u);
  // The first paint reports the whole panel in screen coordinates, with right and bottom
  // exclusive: 100 + 600 and 60 + 460.
  EXPECT_EQ(changed[0], (TRectI{100, 60, 700, 520}));
  SavePng(*o.Picture, "widgets-panel.png");
  // The caption bar is drawn, the picture is under the controls.
  EXPECT_NE(o.Picture->Pixel(300, 10), o.Picture->Pixel(300, 30));
  // Image1 shows its source.
  EXPECT_EQ(o.Picture->Pixel(460 + 5, 130 + 5), 0xFF304060u);
  EXPECT_EQ(o.Picture->Pixel(460 + 50, 130 + 49), 0xFFF0C860u);
}

// The dots of an umlaut stand above the letter: "Ä" inks rows that "A" leaves clear.
TEST_F(Painter, UmlautsComeOut) {
  auto inkRows = [](const std::string& s) {
    ResetMenuForm();
    MenuForm.MenuPanel.SetBounds(0, 0, 80, 60);
    MenuForm.MenuPanel.Visible = true;
    MenuForm.Label1.Caption = s;
    MenuForm.Label1.Font.Size = 20;
    MenuForm.Label1.SetBounds(10, 22, 0, 0);
    MenuForm.Label1.Visible = true;
    std::vector<TRectI> ch;
    const TOverlay o = PanelOverlay(ch);
    // The background is sampled at x = 70, to the right of the columns 10 to 59 searched for ink.
    const TColor32 back = o.Picture->Pixel(70, 50);
    std::vector<bool> rows;
    for (int y = 22; y < 58; ++y) {
      bool ink = false;
      for (int x = 10; x < 60; ++x) ink |= o.Picture->Pixel(x, y) != back;
      rows.push_back(ink);
    }
    // The cast keeps the number positive where char is signed: "\xC4" gives 196.
    SavePng(*o.Picture, "widgets-umlaut-" + std::to_string(static_cast<unsigned char>(s[0])) + ".png");
    return rows;
  };
  const auto a = inkRows("A"), ae = inkRows("\xC4"), o = inkRows("\xD6");
  // Index 0 is picture row 22. Without any ink the result is the row count, 36, so a missing
  // umlaut fails the comparison.
  const auto first = [](const std::vector<bool>& r) { return static_cast<int>(std::find(r.begin(), r.end(), true) - r.begin()); };
  EXPECT_LT(first(ae), first(a));
  EXPECT_LT(first(o), first(a));
}

TEST_F(Painter, OnlyWhatChangedIsRepainted) {
  BuildShowcase();
  std::vector<TRectI> changed;
  PanelOverlay(changed);
  PanelOverlay(changed);
  EXPECT_TRUE(changed.empty());
  // A copy is taken because the later paints would otherwise be compared with themselves if the
  // painter reuses its picture.
  const TBitmap32 before = *PanelOverlay(changed).Picture;
  // The caret of the name: a caption change repaints about the label only.
  MenuForm.Label1.Caption = "Spieler: J\xFCrgen M\xFCller";
  const TOverlay o = PanelOverlay(changed);
  ASSERT_EQ(changed.size(), 1u);
  const TRectI r = changed[0];
  EXPECT_LE(r.Height(), MenuForm.Label1.Height + 2);
  // The limit is a twentieth of the panel, 13800 pixels.
  EXPECT_LT(r.Width() * r.Height(), 600 * 460 / 20);
  // Outside that rectangle not a pixel changed.
  int outside = 0;
  for (int y = 0; y < before.Height(); ++y)
    for (int x = 0; x < before.Width(); ++x) {
      // x and y count within the picture, while r is in screen coordinates, hence the added panel
      // corner.
      const bool in = x + 100 >= r.Left && x + 100 < r.Right && y + 60 >= r.Top && y + 60 < r.Bottom;
      if (!in && before.Pixel(x, y) != o.Picture->Pixel(x, y)) ++outside;
    }
  EXPECT_EQ(outside, 0);
  // A hover repaints the button only.
  TInputEvent e;
  e.Kind = TInputEvent::MouseMove;
  e.X = 100 + 130;
  e.Y = 60 + 410;
  PanelHandleEvent(e);
  PanelOverlay(changed);
  ASSERT_EQ(changed.size(), 1u);
  // Button2's bounds grown by one pixel on each side: 120 to 212 becomes 119 to 213.
  EXPECT_EQ(changed[0], (TRectI{100 + 119, 60 + 399, 100 + 213, 60 + 427}));
  // The preview drawn into from outside is seen.
  TBitmap32& src = const_cast<TBitmap32&>(*MenuForm.Image1.Source);
  // No setter of Image1 is called here, so the painter has to notice the changed pixel by itself.
  src.SetPixel(3, 3, 0xFF00FF00u);
  PanelOverlay(changed);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0], (TRectI{100 + 459, 60 + 129, 100 + 591, 60 + 229}));
  // Moving the panel gives the old and the new place; hiding it the old one.
  MenuForm.MenuPanel.Left = 120;
  PanelOverlay(changed);
  EXPECT_EQ(changed.size(), 2u);
  MenuForm.MenuPanel.Visible = false;
  EXPECT_EQ(PanelOverlay(changed).Picture, nullptr);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0], (TRectI{120, 60, 720, 520}));
  // The vacated place is reported once; the next call has nothing left to report.
  PanelOverlay(changed);
  EXPECT_TRUE(changed.empty());
}

TEST_F(Painter, RichTextScrollsWithItsBar) {
  BuildShowcase();
  std::vector<TRectI> changed;
  PanelOverlay(changed);
  TScrollBar& s = MenuForm.ScrollBar1;
  ASSERT_GT(s.Max, 0);
  EXPECT_EQ(s.PageSize, 140 - 6);
  TInputEvent e;
  e.Kind = TInputEvent::MouseWheel;
  e.X = 100 + 100;
  e.Y = 60 + 300;
  e.WheelDelta = -1;
  PanelHandleEvent(e);
  EXPECT_EQ(MenuForm.RichEdit1.ScrollY, std::min(60, s.Max));
  // Down arrow, then the track below the thumb pages to the end.
  e.Kind = TInputEvent::MouseButtonDown;
  e.X = 100 + 410;
  e.Y = 60 + 252 + 140 - 3;
  PanelHandleEvent(e);
  e.Kind = TInputEvent::MouseButtonUp;
  PanelHandleEvent(e);
  EXPECT_EQ(MenuForm.RichEdit1.ScrollY, std::min(80, s.Max));
  for (int i = 0; i < 10; ++i) {
    e.Kind = TInputEvent::MouseButtonDown;
    e.Y = 60 + 252 + 140 - 20;
    PanelHandleEvent(e);
    e.Kind = TInputEvent::MouseButtonUp;
    PanelHandleEvent(e);
  }
  EXPECT_EQ(MenuForm.RichEdit1.ScrollY, s.Max);
  EXPECT_EQ(s.Position, s.Max);
  const TOverlay o = PanelOverlay(changed);
  SavePng(*o.Picture, "widgets-panel-scrolled.png");
}

}  // namespace
