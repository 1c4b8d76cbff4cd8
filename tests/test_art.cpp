// The default look as shipped in the data folder: "MahJongg" and "Purple"
// load in both languages and every tile style from their own and the shared
// "Default" files, never from a later fallback, and the values the loaders
// read are the builder's geometry.
#include <gtest/gtest.h>

#include <cairo.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "content/builder/ArtGeometry.h"
#include "content/builder/ArtParts.h"
#include "game/GeometryRecord.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggPictures.h"
#include "menus/u_GlobalState.h"
#include "render/u_Graphix.h"
#include "tests/TestSupport.h"

namespace {

using namespace q;

struct ShippedLook : ::testing::Test {
  std::filesystem::path before = std::filesystem::current_path();
  void SetUp() override {
    std::filesystem::current_path(QUILLORY_DATA_DIR);
    ResetGraphixState();
    ResetGeometry();
    ResetMahJonggState();
    ResetMahJonggPicturesState();
    Graphix.RecordOpenedFiles = true;
  }
  void TearDown() override {
    ResetGraphixState();
    Language = 0;
    std::filesystem::current_path(before);
    qc::ReleaseArtCaches();
  }
  bool Opened(const std::string& f) const {
    return std::find(Graphix.OpenedFiles.begin(), Graphix.OpenedFiles.end(), f) != Graphix.OpenedFiles.end();
  }
};

TEST_F(ShippedLook, LoadsInEveryLanguageAndStyleFromTheFirstFiles) {
  const qc::TTileArt t;
  for (int lang = 0; lang < 2; ++lang)
    for (int style = 0; style < 3; ++style) {
      SCOPED_TRACE("language " + std::to_string(lang) + ", style " + std::to_string(style));
      const std::string n = std::to_string(lang);
      Language = static_cast<std::uint8_t>(lang);
      TileStyle = static_cast<std::uint8_t>(style);
      Graphix.OpenedFiles.clear();
      LoadTileSet("MahJongg");
      LoadBoard("Purple");
      EXPECT_TRUE(MahJonggPictures.TileSetLoaded);
      EXPECT_TRUE(MahJonggPictures.BoardLoaded);
      for (const std::string& f : std::vector<std::string>
           {"TileSets\\MahJongg.KQG", "TileSets\\MahJonggSymb.KQG", "TileSets\\MahJonggSymba.KQG",
            "TileSets\\DefaultF.KQB", "TileSets\\Default" + std::to_string(style) + "FA.KQB", "TileSets\\DefaultB.KQB",
            "TileSets\\DefaultC.KQB", "TileSets\\DefaultCa.KQB", "Graphics\\Preview.KQG", "TileSets\\DefaultP.KQB",
            "Boards\\Purple.KQG", "Boards\\DefaultN_L" + n + ".KQB", "Boards\\DefaultN_L" + n + "a.KQB",
            "Boards\\Default_L" + n + ".KQG", "Boards\\DefaultB_L" + n + ".KQB"})
        EXPECT_TRUE(Opened(f)) << f;
      EXPECT_FALSE(Opened("Boards\\DefaultN.KQB"));
      EXPECT_EQ(BoardConfigName("Purple"), "Boards\\Purple.cr" + n);

      // The tile set's values and the sizes of its pictures.
      const TGeometry& g = Geometry;
      EXPECT_EQ(g.FaceWidth, t.FaceW);
      EXPECT_EQ(g.FaceHeight, t.FaceH);
      EXPECT_EQ(g.StepX, t.StepX());
      EXPECT_EQ(g.StepY, t.StepY());
      EXPECT_EQ(g.LayerDX, t.LayerDX());
      EXPECT_EQ(g.LayerDY, t.LayerDY());
      EXPECT_EQ(g.BodyOffsetX, t.BodyOffsetX());
      EXPECT_EQ(g.BodyFrameWidth, t.BodyW());
      EXPECT_EQ(g.BodyFrameHeight, t.BodyH());
      EXPECT_EQ(g.CornerPatchWidth, t.PatchW());
      EXPECT_EQ(g.CornerPatchHeight, t.PatchH());
      EXPECT_EQ(g.UnavailableFacesY, 5 * t.FaceH);
      EXPECT_EQ(FaceSheet->Width(), t.FaceSheetW());
      EXPECT_EQ(FaceSheet->Height(), t.FaceSheetH());
      EXPECT_EQ(SymbolSheet->Width(), 9 * t.FaceW);
      EXPECT_EQ(HoverSheet->Width(), 2 * t.FaceW);
      EXPECT_EQ(HoverSheet->Height(), t.FaceH);
      EXPECT_EQ(PreviewBackground->Width(), t.PreviewW);
      EXPECT_EQ(PreviewBackground->Height(), t.PreviewH);
      // The miniature sprite, stamped into the face sheet: its corner outside
      // the small tile is the colour key, now transparent; its face is opaque.
      EXPECT_EQ(FaceSheet->Pixel(g.MiniSpriteX + g.MiniSpriteWidth - 1, g.MiniSpriteY + g.MiniSpriteHeight - 1) >> 24, 0u);
      EXPECT_EQ(FaceSheet->Pixel(g.MiniSpriteX + g.MiniSpriteWidth / 2, g.MiniSpriteY + 2) >> 24, 255u);

      // The board's values, and its pictures.
      qc::TBoardArt b;
      b.Language = lang;
      qc::MeasureBanners(b);
      EXPECT_EQ(g.OriginX, b.Origin.X);
      EXPECT_EQ(g.OriginY, b.Origin.Y);
      EXPECT_EQ(g.ClipRect.Left, b.Clip.L);
      EXPECT_EQ(g.ClipRect.Right, b.Clip.R());
      EXPECT_EQ(g.WonRect.Left, b.Won.Rect.L);
      EXPECT_EQ(g.WonRect.Right, b.Won.Rect.R());
      EXPECT_EQ(g.PauseRect.Bottom, b.PauseHint.Rect.B());
      EXPECT_EQ(g.ButtonRects[5].Left, b.ButtonPos[4].X);
      EXPECT_EQ(g.ButtonRects[5].Bottom, b.ButtonPos[4].Y + b.ButtonH - 1);
      EXPECT_EQ(BoardPicture->Width(), qc::ScreenW);
      EXPECT_EQ(BoardPicture->Height(), qc::ScreenH);
      EXPECT_EQ(BoardTextSheet->Width(), b.TextSheetW);
      EXPECT_EQ(BoardTextSheet->Height(), b.TextSheetH);
      EXPECT_EQ(ButtonSheet->Width(), b.ButtonSheetW());
      EXPECT_EQ(ButtonSheet->Height(), b.ButtonSheetH());
      // The text sheet's mask: a digit's middle is drawn, the sheet's empty
      // right end is clear.
      EXPECT_GT(BoardTextSheet->Pixel(g.GlyphRects[8].Left + 7, 11) >> 24, 128u);
      EXPECT_EQ(BoardTextSheet->Pixel(b.TextSheetW - 1, b.TextSheetH - 1) >> 24, 0u);
    }
}

// The builder's checks: the shipped geometry passes, and each broken rule
// fails the build.
struct BrokenGeometry {
  const char* What;
  void (*Break)(qc::TTileArt&, qc::TBoardArt&);
};

TEST(ArtChecks, TheShippedGeometryPassesAndEachBrokenRuleFails) {
  const BrokenGeometry cases[] = {
      {"nothing broken", [](qc::TTileArt&, qc::TBoardArt&) {}},
      // The widest shipped layout ends at 775: 30 pixels further right it
      // passes the screen's 800.
      {"origin moved right", [](qc::TTileArt&, qc::TBoardArt& b) { b.Origin.X += 30; }},
      // The highest shipped tile reaches 15 pixels above the origin row:
      // with the origin at y 10 it leaves the screen.
      {"origin moved up", [](qc::TTileArt&, qc::TBoardArt& b) { b.Origin.Y = 10; }},
      // Deeper tiles widen the body frame to the left: face panel 1 at x 12
      // then has its body start at 12 - 14 - 3 = -5, off the screen.
      {"deeper tiles", [](qc::TTileArt& t, qc::TBoardArt&) { t.Depth = 14; }},
      // The game-over banner stands at (600 - h) / 2 + 5 h: with h = 56 its
      // bottom is 272 + 280 + 56 = 608.
      {"tall game-over banner", [](qc::TTileArt&, qc::TBoardArt& b) { b.GameOver.Rect.H = 56; }},
      {"overlay over the panels", [](qc::TTileArt&, qc::TBoardArt& b) { b.OverlayH = 340; }},
      {"button in the play area", [](qc::TTileArt&, qc::TBoardArt& b) { b.ButtonPos[2].X = 100; }},
      {"two buttons on one place", [](qc::TTileArt&, qc::TBoardArt& b) { b.ButtonPos[3] = b.ButtonPos[4]; }},
      {"popup beyond a byte", [](qc::TTileArt&, qc::TBoardArt& b) { b.Popup.L = 200; }},
      {"score too narrow", [](qc::TTileArt&, qc::TBoardArt& b) { b.BackW = 60; }},
      {"time bar in the play area", [](qc::TTileArt&, qc::TBoardArt& b) { b.TimeBarSegW = 120; }},
  };
  const std::filesystem::path out = std::filesystem::temp_directory_path() / "quillory_test_art";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    qc::TTileArt t;
    qc::TBoardArt b;
    qc::MeasureBanners(b);
    c.Break(t, b);
    qc::TBuildContext ctx(QUILLORY_CONTENT_DIR, out, 1);
    qc::CheckBoard(ctx, t, b);
    qc::CheckLayouts(ctx, t, b);
    EXPECT_EQ(ctx.Failed(), std::string(c.What) != "nothing broken");
  }
  qc::ReleaseArtCaches();
}

// QUILLORY_ART_PNG: every picture the builder writes into the data folder
// (".KQB" a BMP, ".KQG" a JPEG) gets a PNG copy named after its path there,
// with the picture's pixels; other files get none, and the data folder's file
// is the same as without the copies.
TEST(ArtCopies, EveryPictureOfTheDataFolderGetsAPngCopyUnderItsPath) {
  const qt::TScratchDir scratch;
  // 3 x 2: red, green, blue over white, black, grey (the BMP rows padded).
  const std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
  // A flat 16 x 16 JPEG (no edges to blur): one colour everywhere.
  std::vector<std::uint8_t> flat;
  for (int i = 0; i < 16 * 16; ++i) flat.insert(flat.end(), {200, 40, 90});
  struct Case {
    const char* Logical;
    std::vector<std::uint8_t> Bytes;
    int W, H;                        // 0: no copy
    std::vector<std::uint8_t> Want;  // rows top first, three bytes a pixel
    int Slack;                       // allowed difference per channel
  };
  const Case cases[] = {
      {"Menu\\Small.KQB", qc::EncodeBmp(rgb, 3, 2), 3, 2, rgb, 0},
      {"Graphics\\Preview.KQG", qc::EncodeJpeg(flat, 16, 16, 95), 16, 16, flat, 3},
      {"Langs\\GAME0.txt", {'a', '\r', '\n'}, 0, 0, {}, 0},
  };
  ASSERT_EQ(setenv("QUILLORY_ART_PNG", (scratch.Path() / "png").c_str(), 1), 0);
  {
    qc::TBuildContext ctx(QUILLORY_CONTENT_DIR, scratch.Path() / "with", 1);
    for (const Case& c : cases) ctx.WriteDataFile(c.Logical, c.Bytes);
    EXPECT_FALSE(ctx.Failed());
  }
  unsetenv("QUILLORY_ART_PNG");
  {
    qc::TBuildContext ctx(QUILLORY_CONTENT_DIR, scratch.Path() / "without", 1);
    for (const Case& c : cases) ctx.WriteDataFile(c.Logical, c.Bytes);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Logical);
    std::string rel = c.Logical;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    EXPECT_EQ(qt::ReadRaw(scratch.Path() / "with" / rel), qt::ReadRaw(scratch.Path() / "without" / rel));
    const std::filesystem::path copy = scratch.Path() / "png" / (rel + ".png");
    ASSERT_EQ(std::filesystem::exists(copy), c.W != 0);
    if (c.W == 0) continue;
    cairo_surface_t* png = cairo_image_surface_create_from_png(copy.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), c.W);
    EXPECT_EQ(cairo_image_surface_get_height(png), c.H);
    if (cairo_image_surface_get_width(png) == c.W && cairo_image_surface_get_height(png) == c.H) {
      const std::uint8_t* data = cairo_image_surface_get_data(png);
      const int stride = cairo_image_surface_get_stride(png);
      for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) {
          std::uint32_t v;
          std::memcpy(&v, data + y * stride + 4 * x, 4);
          const std::uint8_t* want = c.Want.data() + 3 * (y * c.W + x);
          const int got[3] = {static_cast<int>(v >> 16 & 255), static_cast<int>(v >> 8 & 255), static_cast<int>(v & 255)};
          for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], want[k], c.Slack) << "pixel " << x << "," << y << " channel " << k;
        }
    }
    cairo_surface_destroy(png);
  }
  EXPECT_FALSE(std::filesystem::exists(scratch.Path() / "png" / "Langs"));
}

}  // namespace
