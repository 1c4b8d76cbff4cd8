// The menu previews: the layout miniature (three tiles on two layers, the
// same whatever the order of the tiles in the file), the board preview's
// files and mask choice, and the fallbacks that never stop a screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "game/u_MahJonggFiles.h"
#include "render/u_GraphixPreviews.h"
#include "test_menu_support.h"
#include "tests/TestSupport.h"

namespace {

using namespace q;
using Strings = std::vector<std::string>;

struct Previews : mt::ShippedData {
  std::filesystem::path scratch;
  // Leaves the shipped tile set loaded and makes a scratch data folder current.
  void ToScratch() {
    scratch = user / "data";
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
  }
  static void PutLayout(const std::string& name, const std::vector<TLayoutPos>& pos) {
    TLayoutData d;
    d.Positions = pos;
    d.MinStartMoves = 1;
    qt::WriteScrambled("LAYOUTS\\" + name + ".lyb", EncodeLayout(d));
  }
  static std::vector<TColor32> Pixels() {
    std::vector<TColor32> p;
    for (int y = 0; y < Image1.Height(); ++y)
      for (int x = 0; x < Image1.Width(); ++x) p.push_back(Image1.Pixel(x, y));
    return p;
  }
  static std::vector<TColor32> BackgroundPixels() {
    ShowPreviewBackground();
    return Pixels();
  }
};

TEST_F(Previews, MiniatureIndependentOfFileOrder) {
  ToScratch();
  const std::vector<TLayoutPos> a = {{0, 0, 0}, {2, 0, 0}, {1, 0, 1}};
  std::vector<TLayoutPos> b = a;
  std::reverse(b.begin(), b.end());
  PutLayout("A", a);
  PutLayout("B", b);
  const auto ground = BackgroundPixels();
  ShowLayoutPreview("A");
  EXPECT_EQ(PreviewTileCount, 3);
  const auto pa = Pixels();
  ShowLayoutPreview("B");
  const auto pb = Pixels();
  EXPECT_EQ(pa, pb);
  EXPECT_NE(pa, ground);
  // Without the upper tile the miniature differs.
  PutLayout("C", {{0, 0, 0}, {2, 0, 0}});
  ShowLayoutPreview("C");
  EXPECT_EQ(PreviewTileCount, 2);
  EXPECT_NE(Pixels(), pa);
  EXPECT_NE(Pixels(), ground);
}

TEST_F(Previews, MissingAndEmptyLayouts) {
  ToScratch();
  const auto ground = BackgroundPixels();
  PreviewTileCount = 9;
  ShowLayoutPreview("Missing");
  EXPECT_EQ(PreviewTileCount, 0);
  EXPECT_EQ(Pixels(), ground);
  PutLayout("Empty", {});
  ShowLayoutPreview("Empty");
  EXPECT_EQ(PreviewTileCount, 0);
  EXPECT_EQ(Pixels(), ground);
  // A cut-short file keeps the count it names and draws the tiles it holds.
  qt::WriteScrambled("LAYOUTS\\Short.lyb", {5, 0, 0, 0, 0});
  ShowLayoutPreview("Short");
  EXPECT_EQ(PreviewTileCount, 5);
  EXPECT_NE(Pixels(), ground);
  // Positions beyond the table are left out.
  qt::WriteScrambled("LAYOUTS\\Far.lyb", {1, 0, 200, 200, 200, 1});
  ShowLayoutPreview("Far");
  EXPECT_EQ(Pixels(), ground);
}

TEST_F(Previews, BoardPreviewFilesAndMask) {
  Graphix.RecordOpenedFiles = true;
  for (int style = 0; style < 3; ++style) {
    TileStyle = static_cast<std::uint8_t>(style);
    const std::string mask = "TileSets\\Default" + std::to_string(style) + "PrA.KQB";
    EXPECT_EQ(TileSetPreviewMask("MahJongg", TileStyle), mask);
    Graphix.OpenedFiles.clear();
    ShowBoardPreview("Purple", "MahJongg", false);
    EXPECT_EQ(Graphix.OpenedFiles, (Strings{"Boards\\PurplePr.KQB", "TileSets\\MahJonggPr.KQB", mask}));
    Graphix.OpenedFiles.clear();
    ShowBoardPreview("Purple", "MahJongg", true);
    EXPECT_EQ(Graphix.OpenedFiles, (Strings{"Boards\\PurplePr.KQB", "TileSets\\MahJonggPr.KQB", mask,
                                            "TileSets\\DefaultC.KQB", "TileSets\\DefaultCa.KQB"}));
  }
  // A set's own mask for the style wins.
  ToScratch();
  qt::WriteScrambled("TileSets\\Jade2PrA.KQB", {0});
  EXPECT_EQ(TileSetPreviewMask("Jade", 2), "TileSets\\Jade2PrA.KQB");
  EXPECT_EQ(TileSetPreviewMask("Jade", 1), "TileSets\\Default1PrA.KQB");
}

TEST_F(Previews, MissingPreviewPicturesShowTheBackground) {
  ToScratch();
  const auto ground = BackgroundPixels();
  ShowBoardPreview("Purple", "MahJongg", true);
  EXPECT_EQ(Pixels(), ground);
  EXPECT_TRUE(ReportedProblems().empty());
}

}  // namespace
