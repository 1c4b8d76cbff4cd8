// The render module's pictures: LoadImage with its masks and colour key, the
// set-up and release of the bitmaps, the status-cache reset and the two
// blended board draws.
#include <gtest/gtest.h>

#include "game/GeometryRecord.h"
#include "game/u_MahJongg.h"
#include "platform/Errors.h"
#include "render/u_Graphix.h"
#include "tests/PictureFixture.h"

using namespace q;
using qt::WritePicture;

namespace {

struct GraphixTest : ::testing::Test {
  qt::TScratchDir dir;
  void SetUp() override {
    ResetGraphixState();
    ResetGeometry();
    ResetMahJonggState();
    Graphix.RecordOpenedFiles = true;
  }
  void TearDown() override { ResetGraphixState(); }
};

}  // namespace

TEST_F(GraphixTest, MaskNameInsertsABeforeTheExtension) {
  EXPECT_EQ(MaskFileName("TileSets\\DefaultC.KQB"), "TileSets\\DefaultCa.KQB");
  EXPECT_EQ(MaskFileName("Boards\\DefaultN.KQB"), "Boards\\DefaultNa.KQB");
  EXPECT_EQ(MaskFileName("TileSets\\MahJonggSymb.KQG"), "TileSets\\MahJonggSymba.KQG");
  EXPECT_EQ(MaskFileName("abc"), "aabc");
}

TEST_F(GraphixTest, MaskGivesTheIntensityAndTheColourKeyComesAfterIt) {
  // Columns: the mask is white, red, green, blue, black, and (column 5) grey
  // 128 under a magenta picture pixel, (column 6) white under $FE00FF.
  // Intensities (R*61 + G*174 + B*21) shr 8: 255, 60, 173, 20, 0, 128.
  const TColor32 maskCols[] = {Color32(255, 255, 255), Color32(255, 0, 0), Color32(0, 255, 0),
                               Color32(0, 0, 255),     Color32(0, 0, 0),   Color32(128, 128, 128),
                               Color32(255, 255, 255)};
  const TColor32 picCols[] = {Color32(10, 20, 30), Color32(10, 20, 30), Color32(10, 20, 30),
                              Color32(10, 20, 30), Color32(10, 20, 30), Color32(255, 0, 255),
                              Color32(254, 0, 255)};
  WritePicture("TileSets\\DefaultC.KQB", 7, 2, [&](int x, int) { return picCols[x]; });
  WritePicture("TileSets\\DefaultCa.KQB", 7, 2, [&](int x, int) { return maskCols[x]; });
  TBitmapRef b;
  LoadImage("TileSets\\DefaultC.KQB", b, true, true);
  ASSERT_TRUE(b);
  EXPECT_EQ(Graphix.OpenedFiles, (std::vector<std::string>{"TileSets\\DefaultC.KQB", "TileSets\\DefaultCa.KQB"}));
  const int alphas[] = {255, 60, 173, 20, 0};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(b->Pixel(x, 1), Color32(10, 20, 30, static_cast<std::uint8_t>(alphas[x])));
  EXPECT_EQ(b->Pixel(5, 0), 0x00FF00FFu);  // half transparent by the mask, then keyed out
  EXPECT_EQ(b->Pixel(6, 0), 0xFFFE00FFu);  // not magenta: as the mask left it
  EXPECT_EQ(b->DrawMode, dmBlend);
}

TEST_F(GraphixTest, DrawModeFollowsTheOptions) {
  WritePicture("P.KQB", 2, 1, [](int x, int) { return x ? clMagenta32 : Color32(1, 2, 3); });
  WritePicture("Pa.KQB", 2, 1, Color32(0, 0, 0));
  struct Case {
    bool alpha, key;
    TDrawMode mode;
    TColor32 px0, px1;
  };
  const Case cases[] = {
      {false, false, dmOpaque, Color32(1, 2, 3), clMagenta32},
      {false, true, dmBlend, Color32(1, 2, 3), 0x00FF00FFu},
      {true, false, dmBlend, 0x00010203u, 0x00FF00FFu},
  };
  for (const Case& c : cases) {
    TBitmapRef b;
    LoadImage("P.KQB", b, c.alpha, c.key);
    EXPECT_EQ(b->DrawMode, c.mode);
    EXPECT_EQ(b->Pixel(0, 0), c.px0);
    EXPECT_EQ(b->Pixel(1, 0), c.px1);
  }
}

TEST_F(GraphixTest, NamesEndingInGHoldJpegWhateverTheCase) {
  WritePicture("Graphics\\low.kqg", 8, 8, Color32(200, 40, 40));
  TBitmapRef b;
  LoadImage("Graphics\\low.kqg", b, false, false);
  EXPECT_TRUE(qt::Near(b->Pixel(3, 3), Color32(200, 40, 40)));
  EXPECT_EQ(AlphaOf(b->Pixel(3, 3)), 255);
  // JPEG data under a name that does not end in G is read as BMP and refused.
  qt::WriteScrambled("Graphics\\jpeg.KQB", qt::EncodeJpeg(8, 8, [](int, int) { return clWhite32; }));
  EXPECT_THROW(LoadImage("Graphics\\jpeg.KQB", b, false, false), EPictureError);
  // A mask named with G is JPEG even under a BMP picture.
  WritePicture("Graphics\\pic.KQB", 8, 8, Color32(1, 1, 1));
  WritePicture("Graphics\\mask.KQG", 8, 8, Color32(255, 255, 255));
  LoadImage("Graphics\\pic.KQB", b, true, false, "Graphics\\mask.KQG");
  EXPECT_GE(AlphaOf(b->Pixel(4, 4)), 250);
}

TEST_F(GraphixTest, ReloadKeepsTheObjectAndAFailedLoadKeepsThePicture) {
  WritePicture("A.KQB", 3, 3, Color32(10, 10, 10));
  WritePicture("B.KQB", 4, 2, Color32(20, 20, 20));
  TBitmapRef b;
  LoadImage("A.KQB", b, false, false);
  TBitmap32* same = b.get();
  b->MasterAlpha = 77;
  LoadImage("B.KQB", b, false, false);
  EXPECT_EQ(b.get(), same);
  EXPECT_EQ(b->Width(), 4);
  EXPECT_EQ(b->Pixel(0, 0), Color32(20, 20, 20));
  EXPECT_EQ(b->MasterAlpha, 77);
  // Missing picture, missing mask, undecodable data: the picture stays.
  qt::WriteScrambled("Broken.KQB", {'B', 'M', 1, 2, 3});
  EXPECT_THROW(LoadImage("Missing.KQB", b, false, false), EFOpenError);
  EXPECT_THROW(LoadImage("A.KQB", b, true, false), EFOpenError);  // no "Aa.KQB"
  EXPECT_THROW(LoadImage("Broken.KQB", b, false, false), EPictureError);
  EXPECT_EQ(b.get(), same);
  EXPECT_EQ(b->Pixel(3, 1), Color32(20, 20, 20));
  // A bitmap made for a failed load stays made.
  TBitmapRef fresh;
  EXPECT_THROW(LoadImage("Missing.KQB", fresh, false, false), EFOpenError);
  ASSERT_TRUE(fresh);
  EXPECT_TRUE(fresh->Empty());
}

TEST_F(GraphixTest, InitGraphicsMakesTheWorkingBitmapsAndTheScene) {
  WritePicture("W.KQB", 2, 2, Color32(5, 5, 5));
  LoadImage("W.KQB", WorkBitmap, false, false);
  RenderState.BoardDrawn = true;
  InitGraphics();
  ASSERT_TRUE(BoardSnapshot && FaceDownSnapshot && WorkBitmap);
  EXPECT_TRUE(WorkBitmap->Empty());
  EXPECT_FALSE(RenderState.BoardDrawn);
  EXPECT_EQ(SceneBitmap.Width(), 800);
  EXPECT_EQ(SceneBitmap.Height(), 600);
  EXPECT_EQ(SceneBitmap.Font.Height, 13);
  EXPECT_TRUE(SceneBitmap.Font.Bold);
  // A second set-up leaves the scene's pixels alone.
  SceneBitmap.SetPixel(7, 7, Color32(9, 9, 9));
  InitGraphics();
  EXPECT_EQ(SceneBitmap.Pixel(7, 7), Color32(9, 9, 9));
  // Freeing with some bitmaps never made frees the others.
  FreeGraphics();
  EXPECT_FALSE(BoardSnapshot || FaceDownSnapshot || WorkBitmap || FaceSheet);
}

TEST_F(GraphixTest, InvalidateStatusDisplayMakesEveryCacheDiffer) {
  MovesAvailable = 4;
  TilesLeft = 144;
  ShownScore = 99999;
  RenderState.CachedShuffles = 2;
  RenderState.CachedHints = 3;
  InvalidateStatusDisplay();
  EXPECT_EQ(RenderState.CachedMoves, 5);
  EXPECT_EQ(RenderState.CachedTilesLeft, 145);
  EXPECT_EQ(RenderState.CachedClock, 60000);
  EXPECT_EQ(RenderState.CachedTimeBar, 255);
  EXPECT_EQ(RenderState.CachedScore, 100000);
  EXPECT_EQ(RenderState.CachedShuffles, 2);
  EXPECT_EQ(RenderState.CachedHints, 3);
}

TEST_F(GraphixTest, BlendedBoardDrawsUseTheBoardAreaAndPutTheModeBack) {
  InitGraphics();
  SceneBitmap.Clear(Color32(0, 0, 0));
  Geometry.BoardArea = TRect16{10, 20, 30, 25};
  // The snapshot blended at 128 over black at (10, 20): 200 * 128 / 255 = 100.39 -> 100.
  TBitmap32 snap(4, 2);
  snap.Clear(Color32(200, 200, 200));
  DrawImageBlended(&snap, 128);
  EXPECT_EQ(SceneBitmap.Pixel(10, 20), Color32(100, 100, 100));
  EXPECT_EQ(SceneBitmap.Pixel(13, 21), Color32(100, 100, 100));
  EXPECT_EQ(SceneBitmap.Pixel(14, 20), Color32(0, 0, 0));
  EXPECT_EQ(SceneBitmap.Pixel(9, 20), Color32(0, 0, 0));
  EXPECT_EQ(snap.DrawMode, dmOpaque);
  EXPECT_EQ(snap.MasterAlpha, 128);
  DrawImageBlended(&snap, 0);  // alpha 0 draws nothing
  EXPECT_EQ(SceneBitmap.Pixel(10, 20), Color32(100, 100, 100));
  DrawImageBlended(nullptr, 255);

  // The board picture's rectangle (10, 20)-(30, 25) to the same place.
  BoardPicture = std::make_unique<TBitmap32>(40, 30);
  BoardPicture->Clear(Color32(0, 0, 250));
  DrawBoardPictureBlended(255);
  EXPECT_EQ(SceneBitmap.Pixel(29, 24), Color32(0, 0, 250));
  EXPECT_EQ(SceneBitmap.Pixel(30, 24), Color32(0, 0, 0));
  EXPECT_EQ(SceneBitmap.Pixel(29, 25), Color32(0, 0, 0));
  EXPECT_EQ(SceneBitmap.Pixel(10, 19), Color32(0, 0, 0));
  EXPECT_EQ(BoardPicture->DrawMode, dmOpaque);
  EXPECT_EQ(BoardPicture->MasterAlpha, 255);
}

TEST(ScopedDrawMode, PutsTheRestingValuesBackOnAnError) {
  TBitmap32 b;
  try {
    TScopedDrawMode g(b, dmBlend, 40, dmOpaque, 255);
    EXPECT_EQ(b.DrawMode, dmBlend);
    EXPECT_EQ(b.MasterAlpha, 40);
    throw ERangeError("in the middle of a draw");
  } catch (const ERangeError&) {
  }
  EXPECT_EQ(b.DrawMode, dmOpaque);
  EXPECT_EQ(b.MasterAlpha, 255);
}
