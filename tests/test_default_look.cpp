// The shipped default look: the tile set "MahJongg" and the board "Purple"
// load through the real loaders in both languages with no fallback taken, and
// a dealt "Traditional" renders inside the play area.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "game/GeometryRecord.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "game/u_MahJonggPictures.h"
#include "menus/u_GlobalState.h"
#include "platform/Convert.h"
#include "platform/FileSys.h"
#include "platform/Random.h"
#include "platform/Report.h"
#include "render/u_Graphix.h"
#include "services/u_Encrypt.h"

using namespace q;

namespace {

// The parameter is the language number: 0 English, 1 German.
class DefaultLook : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    // The loaders are given relative names, so the data folder must be current before anything is
    // loaded.
    std::filesystem::current_path(QUILLORY_DATA_DIR);
    // The key and the resets come before the first load, so that nothing left by an earlier test
    // in the same process can satisfy a check or spoil one.
    ScrambleKey = BuildScrambleKey;
    ResetMahJonggState();
    ResetGraphixState();
    ResetMahJonggPicturesState();
    ResetGlobalState();
    ResetGeometry();
    ClearReportedProblems();
    // Set after the resets, so none of them can undo the choice, and before the defaults and the
    // loads that may depend on it.
    Language = static_cast<std::uint8_t>(GetParam());
    InitGameDefaults();
  }
  void TearDown() override {
    ResetGraphixState();
    ResetMahJonggPicturesState();
    std::filesystem::current_path(previous_);
  }
  std::filesystem::path previous_;
};

// Compares without regard to ASCII case. A "false" means something only if RecordOpenedFiles was
// on before the load in question.
bool Opened(const std::string& name) {
  const auto& files = Graphix.OpenedFiles;
  return std::any_of(files.begin(), files.end(), [&](const std::string& f) { return SameTextAscii(f, name); });
}

}  // namespace

TEST_P(DefaultLook, LoadsWithNoFallbackTaken) {
  // The digit that picks the language's files: ".cr0" or ".cr1", "_L0" or "_L1".
  const std::string n = std::to_string(GetParam());
  Graphix.RecordOpenedFiles = true;
  ASSERT_NO_THROW(LoadTileSet("MahJongg"));
  ASSERT_NO_THROW(LoadBoard("Purple"));
  // Not throwing proves little, as a loader may fall back quietly. The empty problem list and the
  // unchanged names show that the requested set and board were really used.
  EXPECT_TRUE(ReportedProblems().empty());
  EXPECT_EQ(TileSetName, "MahJongg");
  EXPECT_EQ(BoardName, "Purple");
  // The board's own files, in the player's language.
  EXPECT_EQ(BoardConfigName("Purple"), "Boards\\Purple.cr" + n);
  EXPECT_TRUE(FileExists("Boards\\Purple.cr" + n));
  EXPECT_TRUE(Opened("Boards\\Purple.KQG"));
  EXPECT_TRUE(Opened("TileSets\\MahJongg.KQG"));
  EXPECT_TRUE(Opened("TileSets\\MahJonggSymb.KQG"));
  // Language pictures: none of the chains ends on its language-free last resort.
  EXPECT_FALSE(Opened("Boards\\DefaultN.KQB")) << "the text sheet of the language is missing";
  EXPECT_FALSE(Opened("Boards\\DefaultN.KQG"));
  // Either step of the chain will do: the picture shared by all boards or the one made for this
  // board.
  EXPECT_TRUE(Opened("Boards\\Default_L" + n + ".KQG") || Opened("Boards\\Purple_L" + n + ".KQG"));
  // Every sheet holds what the geometry says it holds.
  const TGeometry& g = Geometry;
  // ASSERT, because the lines below dereference these sheets.
  ASSERT_TRUE(FaceSheet && SymbolSheet && TileBodySheet && CornerPatchSheet && HoverSheet && BoardPicture &&
              BoardTextSheet && ButtonSheet);
  EXPECT_GE(FaceSheet->Width(), 9 * g.FaceWidth);
  EXPECT_GE(FaceSheet->Height(), 10 * g.FaceHeight);
  // The face sheet is two blocks of five rows. The unavailable faces start at row 5, which is why
  // ten rows are required above but only five of the symbol sheet.
  EXPECT_EQ(g.UnavailableFacesY, 5 * g.FaceHeight);
  EXPECT_GE(SymbolSheet->Width(), 9 * g.FaceWidth);
  EXPECT_GE(SymbolSheet->Height(), 5 * g.FaceHeight);
  EXPECT_EQ(TileBodySheet->Width(), 5 * g.BodyFrameWidth);
  EXPECT_EQ(CornerPatchSheet->Width(), 4 * g.CornerPatchWidth);
  EXPECT_GE(HoverSheet->Width(), 2 * g.FaceWidth);
  EXPECT_GE(HoverSheet->Height(), g.FaceHeight);
  EXPECT_EQ(BoardPicture->Width(), SceneWidth);
  EXPECT_EQ(BoardPicture->Height(), SceneHeight);
  for (int i = 0; i <= 11; ++i) {
    const TRectU16 r = g.GlyphRects[i];
    // Without this, an all-zero rectangle would pass the two bounds checks.
    EXPECT_LT(r.Left, r.Right) << "glyph " << i;
    EXPECT_LE(r.Right, BoardTextSheet->Width()) << "glyph " << i;
    EXPECT_LE(r.Bottom, BoardTextSheet->Height()) << "glyph " << i;
  }
  for (const TRect16& r : {g.WonRect, g.LostRect, g.NewHighRect, g.PauseRect, g.GameOverBannerRect, g.TextRect1, g.TextRect2}) {
    EXPECT_LT(r.Left, r.Right);
    EXPECT_LE(r.Right, BoardTextSheet->Width());
    EXPECT_LE(r.Bottom, BoardTextSheet->Height());
  }
  // The buttons form a grid of 3 by 5 cells that starts at the strip's own X and Y, so that offset
  // counts towards the size needed.
  EXPECT_LE(g.ButtonStrip.X + 3 * g.ButtonStrip.Width, ButtonSheet->Width());
  EXPECT_LE(g.ButtonStrip.Y + 5 * g.ButtonStrip.Height, ButtonSheet->Height());
}

TEST_P(DefaultLook, EveryShippedLayoutRendersInsideThePlayArea) {
  LoadTileSet("MahJongg");
  LoadBoard("Purple");
  InitGraphics();
  const TGeometry& g = Geometry;
  for (const auto& f : FindFiles("LAYOUTS\\*.lyb")) {
    // Cuts off the four characters of ".lyb", since LoadLayout takes the bare name.
    const std::string name = f.substr(0, f.size() - 4);
    LoadLayout(name);
    // Set again for each layout, so a deal can be repeated and does not depend on how many layouts
    // came before.
    RandSeed = 99;
    NewGame();
    RenderBoardToScene();
    EXPECT_TRUE(RenderState.BoardDrawn);
    // Tiles are numbered from 1, and TileCount itself is included.
    for (int i = 1; i <= TileCount; ++i) {
      const TTile& t = Tiles[i];
      // The face's corner: grid position times step, plus a shift for each layer. A tile at X 0 on
      // layer 2 has its face at OriginX + 2 * LayerDX.
      const int fx = g.OriginX + t.X * g.StepX + t.Layer * g.LayerDX;
      const int fy = g.OriginY + t.Y * g.StepY + t.Layer * g.LayerDY;
      // Face and body together make up the drawn area, and the body may be shifted either way.
      // With fx at 100, a BodyOffsetX of -6 makes left 94, while +6 leaves it at 100 and can move
      // the right edge instead.
      const int left = std::min(fx, fx + g.BodyOffsetX), top = std::min(fy, fy + g.BodyOffsetY);
      const int right = std::max(fx + g.FaceWidth, fx + g.BodyOffsetX + g.BodyFrameWidth);
      const int bottom = std::max(fy + g.FaceHeight, fy + g.BodyOffsetY + g.BodyFrameHeight);
      ASSERT_GE(left, g.ClipRect.Left) << name << " tile " << i;
      ASSERT_GE(top, g.ClipRect.Top) << name << " tile " << i;
      // The right and bottom edges are exclusive, so touching the clip edge is allowed.
      ASSERT_LE(right, g.ClipRect.Right) << name << " tile " << i;
      ASSERT_LE(bottom, g.ClipRect.Bottom) << name << " tile " << i;
    }
  }
}

std::string LanguageName(const ::testing::TestParamInfo<int>& p) { return p.param == 0 ? "English" : "German"; }
INSTANTIATE_TEST_SUITE_P(Languages, DefaultLook, ::testing::Values(0, 1), LanguageName);
