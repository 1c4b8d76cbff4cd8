// The menu previews: the layout miniature (three tiles on two layers, the
// same whatever the order of the tiles in the file), the board preview's
// files and mask choice, and the fallbacks that never stop a screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "game/u_MahJonggFiles.h"
#include "game/u_MahJonggOptions.h"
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
  const std::vector<TLayoutPos> a = {{0, 0, 0}, {2, 0, 0}, {1, 0, 1}, {6, 0, 0}};
  std::vector<TLayoutPos> b = a;
  std::reverse(b.begin(), b.end());
  PutLayout("A", a);
  PutLayout("B", b);
  const auto ground = BackgroundPixels();
  ShowLayoutPreview("A");
  EXPECT_EQ(PreviewTileCount, 4);
  const auto pa = Pixels();
  ShowLayoutPreview("B");
  const auto pb = Pixels();
  EXPECT_EQ(pa, pb);
  EXPECT_NE(pa, ground);
  // Without the upper tile the miniature differs.
  PutLayout("C", {{0, 0, 0}, {2, 0, 0}, {6, 0, 0}});
  ShowLayoutPreview("C");
  EXPECT_EQ(PreviewTileCount, 3);
  EXPECT_NE(Pixels(), pa);
  EXPECT_NE(Pixels(), ground);
}

// A layout that cannot be dealt is not drawn: the miniature and the record
// text say that it cannot be loaded, in the game's language.
TEST_F(Previews, ALayoutThatDoesNotLoadIsNotDrawn) {
  for (int lang : {0, 1}) {
  SCOPED_TRACE("language " + std::to_string(lang));
  UseLanguage(lang);
  ASSERT_FALSE(GameText(29).empty());
  const std::filesystem::path data = std::filesystem::current_path();
  ToScratch();
  const auto ground = BackgroundPixels();
  PutLayout("Good", {{0, 0, 0}, {2, 0, 0}});
  ShowLayoutPreview("Good");
  const auto good = Pixels();
  struct Row {
    const char* name;
    std::vector<std::uint8_t> bytes;  // none: no file
  };
  const Row rows[] = {
      {"Missing", {}},
      {"Empty", EncodeLayout(TLayoutData{{}, 1})},
      {"Short", {5, 0, 0, 0, 0}},
      {"Far", {1, 0, 200, 200, 200, 1}},
      {"Single", EncodeLayout(TLayoutData{{{0, 0, 0}, {2, 0, 0}, {1, 0, 1}}, 1})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (!row.bytes.empty()) qt::WriteScrambled(std::string("LAYOUTS\\") + row.name + ".lyb", row.bytes);
    ShowLayoutPreview("Good");
    EXPECT_TRUE(PreviewLayoutLoads);
    EXPECT_EQ(BuildRecordText(0, false).rfind(GameText(4) + "2\r\n", 0), 0u) << BuildRecordText(0, false);
    ShowLayoutPreview(row.name);
    EXPECT_FALSE(PreviewLayoutLoads);
    EXPECT_EQ(PreviewTileCount, 0);
    const auto shown = Pixels();
    EXPECT_NE(shown, ground) << "the text is drawn";
    EXPECT_NE(shown, good);
    EXPECT_EQ(BuildRecordText(0, false).rfind(GameText(29) + "\r\n", 0), 0u) << BuildRecordText(0, false);
  }
  std::filesystem::current_path(data);
  }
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
