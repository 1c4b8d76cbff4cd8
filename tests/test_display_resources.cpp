// The cursors and the window icon of the data folder load through the game's
// picture loader with the transparency they are drawn with, and the window
// layer takes them.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/SdlDisplay.h"
#include "render/u_Graphix.h"

namespace {

class DisplayResources : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = std::filesystem::current_path();
    // The picture names are relative to the data folder.
    std::filesystem::current_path(QUILLORY_DATA_DIR);
  }
  void TearDown() override { std::filesystem::current_path(before_); }
  std::filesystem::path before_;
};

TEST_F(DisplayResources, Cursor1IsAColourKeyedArrowWithItsTipAtTheHotSpot) {
  q::TBitmapRef c;
  // The flags are the reverse of those for Cursor2: here a colour key decides the transparency, so
  // a pixel is either fully opaque or fully clear and nothing in between may turn up.
  q::LoadImage("Cursors\\Cursor1.KQB", c, false, true);
  ASSERT_EQ(c->Width(), 32);
  ASSERT_EQ(c->Height(), 32);
  // The tip must be opaque at (0, 0), the hot spot handed to the window layer in the last test.
  EXPECT_EQ(q::AlphaOf(c->Pixel(0, 0)), 255);
  EXPECT_EQ(q::AlphaOf(c->Pixel(31, 31)), 0);
  EXPECT_EQ(q::AlphaOf(c->Pixel(31, 0)), 0);
  EXPECT_EQ(q::AlphaOf(c->Pixel(4, 12)), 255);  // inside the arrow
  int drawn = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const std::uint8_t a = q::AlphaOf(c->Pixel(x, y));
      EXPECT_TRUE(a == 0 || a == 255);
      drawn += a == 255;
    }
  // Of 1024 pixels, the limits rule out both a nearly empty picture and a solid square whose key
  // colour was missed.
  EXPECT_GT(drawn, 100);
  EXPECT_LT(drawn, 400);
}

TEST_F(DisplayResources, Cursor2HasSoftAlphaFromItsMask) {
  q::TBitmapRef c;
  q::LoadImage("Cursors\\Cursor2.KQB", c, true, false);
  ASSERT_EQ(c->Width(), 32);
  ASSERT_EQ(c->Height(), 32);
  // Blending is needed for the partial alpha values to show as soft edges.
  EXPECT_EQ(c->DrawMode, q::dmBlend);
  // At least half opaque, not 255, since smoothing may soften the tip.
  EXPECT_GE(q::AlphaOf(c->Pixel(0, 0)), 128);
  EXPECT_EQ(q::AlphaOf(c->Pixel(31, 0)), 0);
  EXPECT_EQ(q::AlphaOf(c->Pixel(4, 12)), 255);
  int partial = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const std::uint8_t a = q::AlphaOf(c->Pixel(x, y));
      partial += a > 0 && a < 255;
    }
  EXPECT_GT(partial, 20);  // the shadow and the smooth edges
}

TEST_F(DisplayResources, IconIsATileWithRoundedCorners) {
  q::TBitmapRef i;
  q::LoadImage("Graphics\\Icon.KQB", i, true, false);
  ASSERT_EQ(i->Width(), 64);
  ASSERT_EQ(i->Height(), 64);
  // Clear corners together with an opaque middle show that the mask was applied, and the right way
  // round.
  EXPECT_EQ(q::AlphaOf(i->Pixel(0, 0)), 0);
  EXPECT_EQ(q::AlphaOf(i->Pixel(63, 0)), 0);
  EXPECT_EQ(q::AlphaOf(i->Pixel(32, 32)), 255);
  EXPECT_EQ(q::AlphaOf(i->Pixel(12, 50)), 255);
}

// Beyond the display being available, the test asks only that each call completes. Cursor 0 is
// chosen last; no picture was given for it.
TEST_F(DisplayResources, TheWindowLayerTakesThem) {
  q::TBitmapRef c1, c2, icon;
  q::LoadImage("Cursors\\Cursor1.KQB", c1, false, true);
  q::LoadImage("Cursors\\Cursor2.KQB", c2, true, false);
  q::LoadImage("Graphics\\Icon.KQB", icon, true, false);
  q::TSdlDisplay d;
  ASSERT_TRUE(d.Available());
  d.CreateMainWindow("Quillory", 800, 600);
  d.SetWindowIcon(*icon);
  d.SetCursorPicture(1, *c1, 0, 0);
  d.SetCursorPicture(2, *c2, 0, 0);
  d.SetCursor(1);
  d.SetCursor(2);
  d.SetCursor(0);
}

}  // namespace
