// The manual's box keeps its text off both sides: left-aligned, right-aligned
// and wrapped lines all stay 6 px inside the box.
#include <gtest/gtest.h>

#include <vector>

#include "menus/widgets/MenuPanel.h"

namespace {

using namespace q;

// Lays out the global MenuForm, has PanelOverlay draw it, and checks the drawn pixels or the
// scroll bar values that drawing leaves behind. Both tests reset the form first and TearDown
// resets it again, because its state would otherwise carry over between tests.
struct RichMargin : ::testing::Test {
  void TearDown() override { ResetMenuForm(); }
};

TEST_F(RichMargin, TextKeepsSixPixelsFromBothSides) {
  ResetMenuForm();
  TMenuForm& f = MenuForm;
  f.MenuPanel.SetBounds(100, 60, 600, 460);
  f.MenuPanel.Visible = f.MenuPanel.Enabled = true;
  f.RichEdit1.SetBounds(20, 40, 300, 300);
  // The pard resets the alignment, so the long paragraph after the right-aligned ones is
  // left-aligned; qj then justifies the last. Both are long enough to wrap.
  f.RichEdit1.LoadRichText(
      "{\\rtf1\\qr WWWWWWWW rechts\\par\\qr Mmmm\\par\\pard "
      "Wwww mmmm wwww mmmm wwww mmmm wwww mmmm wwww mmmm wwww mmmm wwww mmmm wwww mmmm wwww mmmm wwww\\par"
      "\\qj Blocksatz wwww mmmm wwww mmmm wwww mmmm wwww mmmm wwww mmmm wwww mmmm wwww mmmm wwww\\par}");
  f.RichEdit1.Visible = true;
  std::vector<TRectI> changed;
  const TOverlay o = PanelOverlay(changed);
  ASSERT_NE(o.Picture, nullptr);
  const TBitmap32& p = *o.Picture;
  const TRectI box = f.RichEdit1.BoundsRect();
  ASSERT_LE(box.Right, p.Width());
  ASSERT_LE(box.Bottom, p.Height());
  // Taken inside the left margin, where no text may fall, so it gives the plain background.
  const TColor32 field = p.Pixel(box.Left + 1, box.Top + 1);
  int inkNearRight = 0, inkNearLeft = 0, inkInMargins = 0;
  for (int y = box.Top + 1; y < box.Bottom - 1; ++y)
    for (int x = box.Left + 1; x < box.Right - 1; ++x) {
      const bool ink = p.Pixel(x, y) != field;
      if (!ink) continue;
      // With the box from 20 to 320, ink may lie only at x 26 to 313.
      if (x < box.Left + 6 || x >= box.Right - 6) ++inkInMargins;
      if (x >= box.Right - 10) ++inkNearRight;
      if (x < box.Left + 10) ++inkNearLeft;
    }
  // An empty box would pass this too, so the next two checks demand ink within 10 px of each side.
  EXPECT_EQ(inkInMargins, 0);
  // The right-aligned lines end at the margin, the left-aligned ones start there.
  EXPECT_GT(inkNearRight, 0);
  EXPECT_GT(inkNearLeft, 0);
}

TEST_F(RichMargin, ScrollPageIsTheBoxLessTopAndBottomMargins) {
  ResetMenuForm();
  TMenuForm& f = MenuForm;
  f.MenuPanel.SetBounds(100, 60, 600, 460);
  f.MenuPanel.Visible = f.MenuPanel.Enabled = true;
  f.RichEdit1.SetBounds(20, 40, 300, 100);
  std::string doc = "{\\rtf1 ";
  // Forty lines overflow the 100 px box, so there is something to scroll.
  for (int i = 0; i < 40; ++i) doc += "Zeile\\par ";
  f.RichEdit1.LoadRichText(doc + "}");
  f.RichEdit1.Visible = true;
  f.ScrollBar1.SetBounds(325, 40, 16, 100);
  f.ScrollBar1.Visible = true;
  std::vector<TRectI> changed;
  // Called for its effect on the scroll bar; the picture is not needed.
  PanelOverlay(changed);
  EXPECT_EQ(f.ScrollBar1.PageSize, 100 - 6);
}

}  // namespace
