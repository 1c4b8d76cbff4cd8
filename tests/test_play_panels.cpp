// The face panels, the game buttons, the icon rows and the frame-rate text.
#include "platform/Errors.h"
#include "tests/test_play_support.h"

namespace {

using namespace qt;

// Fixture for the drawing tests that follow. Each test sets the global game and render state,
// calls one drawing routine, then reads single pixels back; the helpers turn a pixel's unique
// colour into a face, look or icon row. Clearing the scene to the sentinel between calls separates
// "drawn again" from "left over".
class Panels : public PlayScreen {
 protected:
  void SetUp() override {
    // The base set-up resets the global state and builds the sheets, so the tiles have to be
    // placed after it.
    PlayScreen::SetUp();
    FiveTiles();
    Tiles[5].Visible = false;  // covered: its face is never shown
  }
};

// What a panel shows: a face 1..42, 0 the blank cell, -1 nothing drawn.
int Shown(int x, int y) {
  // One pixel is enough because each sheet cell is a single flat colour. Face 5 is cell (0, 4);
  // face 42 is cell (4, 5), just before the blank at (4, 6).
  const TColor32 c = SceneBitmap.Pixel(x, y);
  if (c == Sentinel) return -1;
  if (c == CellColor(4, 6)) return 0;
  for (int f = 1; f <= 42; ++f)
    if (c == CellColor((f - 1) / 9, (f - 1) % 9)) return f;
  // Any other colour, such as a cell from row 5 down, gives -2 and so matches no expected value.
  return -2;
}

TEST_F(Panels, StateMachineTable) {
  const struct {
    const char* what;
    bool hidden;
    std::uint16_t selected, hover, second;
    int panel1, panel2;  // shown face, 0 blank, -1 not drawn
    std::uint16_t cache1, cache2;
  } table[] = {
      {"nothing selected, no tile hovered", false, 0, 0, 0, -1, -1, 0, 0},
      {"hover a tile", false, 0, 2, 0, 2, -1, 2, 0},
      {"stay on it", false, 0, 2, 0, -1, -1, 2, 0},
      {"leave the tiles: blank once", false, 0, 0, 0, 0, -1, 0, 0},
      {"still off the tiles", false, 0, 0, 0, -1, -1, 0, 0},
      {"hover a covered tile", false, 0, 5, 0, 0, -1, 5, 0},
      {"select the hovered tile", false, 1, 1, 0, 1, 0, 1, 1},
      {"hover a candidate", false, 1, 3, 0, -1, 3, 1, 3},
      {"stay on it", false, 1, 3, 0, -1, -1, 1, 3},
      {"hover a covered candidate", false, 1, 5, 0, -1, 0, 1, 5},
      {"back on the selection", false, 1, 1, 0, -1, 0, 1, 1},
      {"still on it: the cache is let go", false, 1, 1, 0, -1, -1, 1, 0},
      {"and again: blank drawn again", false, 1, 1, 0, -1, 0, 1, 1},
      {"selection dropped, another tile hovered", false, 0, 4, 0, 4, 0, 4, 0},
      {"the second tile of a pair is selected", false, 2, 3, 2, 2, -1, 2, 0},
      {"hidden faces: hover shows nothing", true, 0, 3, 0, 0, -1, 3, 0},
      {"hidden faces: every call draws", true, 0, 3, 0, 0, -1, 3, 0},
      {"hidden faces: the selection's face", true, 2, 3, 0, 2, -1, 3, 0},
  };
  // The rows form one sequence: the cached panel faces carry over from row to row, so reordering
  // or removing a row changes what later rows should draw.
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    HiddenFaces = row.hidden;
    SelectionState.SelectedTile = row.selected;
    SelectionState.HoverTile = row.hover;
    SelectionState.SecondTile = row.second;
    SceneBitmap.Clear(Sentinel);
    UpdateFacePanels();
    EXPECT_EQ(Shown(1, 106), row.panel1);
    // The opposite corner of the 8 x 10 panel, which shows the face was drawn in full.
    EXPECT_EQ(Shown(8, 115), row.panel1);
    EXPECT_EQ(Shown(10, 106), row.panel2);
    EXPECT_EQ(RenderState.CachedPanelFaces[1], row.cache1);
    EXPECT_EQ(RenderState.CachedPanelFaces[2], row.cache2);
    EXPECT_TRUE(OnlyInside({{1, 106, 9, 116}, {10, 106, 18, 116}}));
  }
}

TEST_F(Panels, FilledIntoTheModelsSeam) {
  // The call below goes through the view namespace, so the face appears only if the hooks route it
  // to the renderer.
  InstallRendererHooks();
  SelectionState.HoverTile = 3;
  view::UpdateFacePanels();
  EXPECT_EQ(Shown(1, 106), 3);
}

int ButtonLook(int i) {
  // Top-left pixel of the button: button 3 is sampled at y = 60 + 5 * 2 = 70.
  const TColor32 c = SceneBitmap.Pixel(1, 60 + 5 * (i - 1));
  for (int look = 0; look < 3; ++look)
    if (c == ButtonColor(i, look)) return look;
  return c == Sentinel ? -1 : -2;
}

TEST_F(Panels, HeldButtonThenMovedOff) {
  HoverButton = 3;
  MouseDown = true;
  RenderState.ButtonRedraw[3] = true;  // the button test sets it every frame
  RenderState.ButtonRedraw[5] = true;
  DrawButtons();
  EXPECT_EQ(ButtonLook(3), 2);
  EXPECT_EQ(ButtonLook(5), 0);
  // The flag outlives the draw while the button is held, so a later frame can replace the pressed
  // look; button 5's flag is used up at once.
  EXPECT_TRUE(RenderState.ButtonRedraw[3]);
  EXPECT_FALSE(RenderState.ButtonRedraw[5]);
  EXPECT_TRUE(OnlyInside({{1, 70, 7, 74}, {1, 80, 7, 84}}));
  // Held again: pressed again.
  SceneBitmap.Clear(Sentinel);
  DrawButtons();
  EXPECT_EQ(ButtonLook(3), 2);
  EXPECT_EQ(ButtonLook(5), -1);
  // Moved off while held: the normal look in the next frame.
  HoverButton = 0;
  SceneBitmap.Clear(Sentinel);
  DrawButtons();
  EXPECT_EQ(ButtonLook(3), 0);
  EXPECT_FALSE(RenderState.ButtonRedraw[3]);
  SceneBitmap.Clear(Sentinel);
  DrawButtons();
  EXPECT_TRUE(Untouched());
  // Hovered, not pressed.
  HoverButton = 1;
  MouseDown = false;
  // No redraw was pending after the previous call, so hovering alone makes the button draw.
  DrawButtons();
  EXPECT_EQ(ButtonLook(1), 1);
}

std::vector<int> IconRows(int y) {
  std::vector<int> rows;
  for (int i = 0; i < 3; ++i) {
    // Icons are 4 wide and 5 apart, so the samples fall at x = 1, 6 and 11.
    const TColor32 c = SceneBitmap.Pixel(1 + 5 * i, y);
    int r = -1;
    for (int k = 0; k < 9; ++k)
      if (c == IconColor(k)) r = k;
    rows.push_back(r);
  }
  return rows;
}

TEST_F(Panels, IconRows) {
  const struct {
    std::uint8_t allowance, left;
    std::vector<int> rows;
  } table[] = {
      {4, 0, {2, 2, 2}}, {4, 3, {2, 2, 2}}, {3, 0, {1, 1, 1}},
      {3, 1, {0, 1, 1}}, {3, 2, {0, 0, 1}}, {3, 3, {0, 0, 0}},
  };
  // With an allowance of 3, the first icons, as many as are left, use row 0 and the others row 1:
  // 1 left gives 0, 1, 1. With 4, the count left doesn't matter.
  for (const auto& row : table) {
    SCOPED_TRACE(testing::Message() << int(row.allowance) << " " << int(row.left));
    HintAllowance = ShuffleAllowance = row.allowance;
    HintsLeft = row.left;
    ShufflesLeft = row.left;
    SceneBitmap.Clear(Sentinel);
    DrawHintIcons();
    EXPECT_EQ(IconRows(90), row.rows);
    EXPECT_EQ(RenderState.CachedHints, row.left);
    EXPECT_TRUE(OnlyInside({{1, 90, 15, 93}}));
    SceneBitmap.Clear(Sentinel);
    DrawShuffleIcons();
    EXPECT_EQ(IconRows(95), row.rows);
    EXPECT_EQ(RenderState.CachedShuffles, row.left);
  }
}

TEST_F(Panels, ModeIcon) {
  const struct {
    std::uint8_t mode;
    int row;
  } table[] = {{0, 3}, {1, 4}, {5, 5}, {9, 6}, {14, 8}, {17, 8}};
  for (const auto& row : table) {
    GameMode = row.mode;
    // The mode is applied before drawing, so the icon is tested against the settings that follow
    // from it.
    ApplyGameMode();
    SceneBitmap.Clear(Sentinel);
    DrawModeIcon();
    EXPECT_EQ(At(1, 100), IconColor(row.row)) << int(row.mode);
    EXPECT_TRUE(OnlyInside({{1, 100, 5, 103}}));
  }
}

TEST(FpsText, Table) {
  const struct {
    double t;
    const char* text;
  } table[] = {{0.0005, "FPS: 999"}, {0.016, "FPS: 62"}, {0.02, "FPS: 50"}, {0.3, "FPS: 3"},
               {0.0, "FPS: 999"},    {0.0010011, "FPS: 999"}, {0.4, "FPS: 2"}, {10.0, "FPS: 0"}};
  // The results fit rounding to nearest with halves to even: 0.016 s is 62.5 and gives 62,
  // 0.0010011 s is about 998.9 and gives 999. A rate of 2000 or a time of zero shows 999.
  for (const auto& row : table) EXPECT_EQ(FpsText(row.t), row.text) << row.t;
}

TEST_F(Panels, FpsCornerRestoredWithoutTheTopRow) {
  DrawFps(false);
  EXPECT_TRUE(OnlyInside({{1, 2, 66, 15}}));
  EXPECT_EQ(At(1, 2), BoardColor(1, 2));
  // The last restored pixel, since the right and bottom edges, 66 and 15, are exclusive.
  EXPECT_EQ(At(65, 14), BoardColor(65, 14));
  EXPECT_EQ(At(1, 1), Sentinel);
}

TEST_F(Panels, FpsTextDrawnInBlackAndLime) {
  HiTimer.ElapsedSeconds = 0.02;
  try {
    DrawFps(true);
  } catch (const EGameError& e) {
    // Text needs a font from the system, so a game error here skips the test instead of failing
    // it.
    GTEST_SKIP() << "no font: " << e.what();
  }
  int lime = 0, black = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 67; ++x) {
      if (At(x, y) == 0xFF00FF00u) ++lime;
      if (At(x, y) == clBlack32) ++black;
    }
  // Glyph shapes depend on the font, so only a small minimum of each colour is required.
  EXPECT_GT(lime, 5);
  EXPECT_GT(black, 5);
  // The scene's font is shared state, and its colour must be white after the lime and black text.
  EXPECT_EQ(SceneBitmap.Font.Color, clWhite32);
}

}  // namespace
