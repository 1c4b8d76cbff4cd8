// The redraw of changed tiles: which rectangles each request restores, which
// requests it clears, the slide rectangles and the end of the removal fade.
#include "tests/test_play_support.h"

namespace {

using namespace qt;

class DirtyRedraw : public PlayScreen {
 protected:
  void SetUp() override {
    PlayScreen::SetUp();
    FiveTiles();
  }
};

TRectI Body(int n) { return TileBodyRect(static_cast<std::uint16_t>(n)); }
TRectI Face(int n) { return TileFaceRect(static_cast<std::uint16_t>(n)); }

// Both faces fit left = 20 + 4x + 2 * layer and top = 30 + 5y - 2 * layer: tile 5 gives 20 + 56 +
// 2 = 78 and 30 + 50 - 2 = 78. The face is 8 by 10 and the body 11 by 13, so the body reaches two
// pixels past the face on the right and at the bottom.
TEST_F(DirtyRedraw, TileRectangles) {
  // Tile 3 at (8, 2) on layer 0: face (52, 40), body one pixel up and left.
  EXPECT_EQ(Face(3), (TRectI{52, 40, 60, 50}));
  EXPECT_EQ(Body(3), (TRectI{51, 39, 62, 52}));
  // Tile 5 at (14, 10) on layer 1: shifted 2 right and 2 up.
  EXPECT_EQ(Face(5), (TRectI{78, 78, 86, 88}));
}

TEST_F(DirtyRedraw, NoRequestsDrawNothing) {
  const TRenderState before = RenderState;
  RedrawDirtyTiles();
  EXPECT_TRUE(Untouched());
  EXPECT_EQ(RenderState.RedrawHover, before.RedrawHover);
  EXPECT_EQ(RenderState.ChangedTiles[0], 0);
}

// One request and its expected effect. The order is setUp, redraw, drawn, after, so each function
// sees the state of its own row, not that of the table's construction.
struct TRequestRow {
  const char* name;
  std::function<void()> setUp;
  std::function<std::vector<TRectI>()> drawn;
  std::function<bool()> after;  // the fields as they must stand afterwards
};

// The current selection and hint are repainted on each call and stay set; the requests for their
// previous tiles are used up by one repaint. Hover requests last as long as the hover or its fade.
TEST_F(DirtyRedraw, RequestTable) {
  TRenderState& rs = RenderState;
  TSelectionState& s = SelectionState;
  const std::vector<TRequestRow> table = {
      {"selected tile, every frame", [&] { s.SelectedTile = 1; }, [] { return std::vector<TRectI>{Body(1)}; },
       [&] { return s.SelectedTile == 1; }},
      {"previous selection, once", [&] { rs.RedrawSelected = 2; }, [] { return std::vector<TRectI>{Body(2)}; },
       [&] { return rs.RedrawSelected == 0; }},
      {"hint pair, every frame",
       [&] {
         s.HintTile = 1;
         s.HintPartner = 3;
       },
       [] { return std::vector<TRectI>{Body(1), Body(3)}; }, [&] { return s.HintTile == 1 && s.HintPartner == 3; }},
      {"previous hint pair, once",
       [&] {
         rs.RedrawHintPair[1] = 2;
         rs.RedrawHintPair[2] = 4;
       },
       [] { return std::vector<TRectI>{Body(2), Body(4)}; },
       [&] { return rs.RedrawHintPair[1] == 0 && rs.RedrawHintPair[2] == 0; }},
      {"take-back pair, once",
       [&] {
         rs.RedrawTakeBackPair[1] = 1;
         rs.RedrawTakeBackPair[2] = 5;
       },
       [] { return std::vector<TRectI>{Body(1), Body(5)}; },
       [&] { return rs.RedrawTakeBackPair[1] == 0 && rs.RedrawTakeBackPair[2] == 0; }},
      {"changed aid marks, faces",
       [&] {
         // Entry 0 is the count, and the tile numbers follow from 1. A count of 0 empties the
         // list, so the entries are not checked.
         rs.ChangedTiles[0] = 2;
         rs.ChangedTiles[1] = 3;
         rs.ChangedTiles[2] = 4;
       },
       [] { return std::vector<TRectI>{Face(3), Face(4)}; }, [&] { return rs.ChangedTiles[0] == 0; }},
      {"previous popup",
       [&] {
         // A first coordinate of 0 marks that there is no popup, so the second may keep its 20.
         rs.PopupPos[1] = 50;
         rs.PopupPos[2] = 20;
       },
       [] { return std::vector<TRectI>{{50, 20, 60, 26}}; }, [&] { return rs.PopupPos[1] == 0 && rs.PopupPos[2] == 20; }},
      {"hover fade-in, stays while hovering",
       [&] {
         rs.RedrawHover = 2;
         s.HoverTile = 2;
       },
       [] { return std::vector<TRectI>{Face(2)}; }, [&] { return rs.RedrawHover == 2; }},
      {"hover fade-in, mouse gone", [&] { rs.RedrawHover = 2; }, [] { return std::vector<TRectI>{Face(2)}; },
       [&] { return rs.RedrawHover == 0; }},
      {"hover fade-out, stays while fading",
       [&] {
         rs.RedrawPrevHover = 3;
         s.PrevHoverTile = 3;
         s.HoverChangeTime = GameClock - 100;  // alpha 75: still fading
       },
       [] { return std::vector<TRectI>{Face(3)}; }, [&] { return rs.RedrawPrevHover == 3 && s.PrevHoverTile == 3; }},
      {"hover fade-out, ends in this render",
       [&] {
         // HoverChangeTime keeps the 1 set by the loop, so the fade is past its end. The request
         // must go in the same call in which the render clears PrevHoverTile.
         rs.RedrawPrevHover = 3;
         s.PrevHoverTile = 3;
         HoverHighlight = true;  // the render clears PrevHoverTile at the end of the fade
       },
       [] { return std::vector<TRectI>{Face(3)}; }, [&] { return rs.RedrawPrevHover == 0 && s.PrevHoverTile == 0; }},
      {"old hover, once", [&] { rs.RedrawOldHover = 4; }, [] { return std::vector<TRectI>{Face(4)}; },
       [&] { return rs.RedrawOldHover == 0; }},
      {"old hover, reduced effects: never",
       [&] {
         rs.RedrawOldHover = 4;
         EffectsReduced = true;
       },
       [] { return std::vector<TRectI>{}; }, [&] { return rs.RedrawOldHover == 4; }},
  };
  for (const TRequestRow& row : table) {
    SCOPED_TRACE(row.name);
    // The rows share global state, so what a row may change is put back before its setUp runs, and
    // the sentinel fill then shows which pixels were painted.
    ResetRenderState();
    s = TSelectionState{};
    s.HintTime = s.HoverChangeTime = 1;
    EffectsReduced = false;
    HoverHighlight = false;
    SceneBitmap.Clear(Sentinel);
    row.setUp();
    RedrawDirtyTiles();
    const std::vector<TRectI> drawn = row.drawn();
    EXPECT_TRUE(OnlyInside(drawn));
    // FullRender comes after the redraw: a render can itself clear PrevHoverTile, and run earlier
    // it would change the state under test.
    EXPECT_TRUE(InsideEquals(drawn, FullRender()));
    for (const TRectI& r : drawn) EXPECT_NE(At(r.Left, r.Top), Sentinel);
    EXPECT_TRUE(row.after());
  }
}

TEST_F(DirtyRedraw, HintPairRestoredEveryFrameUntilCleared) {
  SelectionState.HintTile = 1;
  SelectionState.HintPartner = 3;
  for (int frame = 0; frame < 3; ++frame) {
    SceneBitmap.Clear(Sentinel);
    RedrawDirtyTiles();
    EXPECT_TRUE(OnlyInside({Body(1), Body(3)}));
    EXPECT_NE(At(Body(3).Left + 3, Body(3).Top + 3), Sentinel);
  }
  // Clearing the fields alone asks for no repaint; wiping the old hint off the scene takes
  // RedrawHintPair, as in the table above.
  SelectionState.HintTile = SelectionState.HintPartner = 0;
  SceneBitmap.Clear(Sentinel);
  RedrawDirtyTiles();
  EXPECT_TRUE(Untouched());
}

TEST_F(DirtyRedraw, SlideRectanglesBothDirections) {
  TRenderState& rs = RenderState;
  rs.RemovedPair[1] = 1;
  rs.RemovedPair[2] = 2;
  // SlideOffset counts from 0 and RemovedPair from 1, so offset 0 belongs to RemovedPair[1]. The
  // rectangle is the body moved by the offset and widened by 25 on the side it comes from: tile 1
  // spans 19 - 3 = 16 to 30 - 3 + 25 = 52.
  rs.SlideOffset[0] = -3;
  rs.SlideOffset[1] = 5;
  SelectionState.RemoveDirA = -1;
  SelectionState.RemoveDirB = 1;
  // Tile 1's body (19, 29)-(30, 42) moved 3 left and 25 wider to the right.
  EXPECT_EQ(SlideRestoreRect(1), (TRectI{16, 29, 52, 42}));
  // Tile 2's body (35, 29)-(46, 42) moved 5 right, 25 wider, starting 25 further left.
  EXPECT_EQ(SlideRestoreRect(2), (TRectI{15, 29, 51, 42}));
  // Sliding right as the first tile, left as the second.
  SelectionState.RemoveDirA = 1;
  SelectionState.RemoveDirB = -1;
  rs.SlideOffset[0] = 7;
  rs.SlideOffset[1] = -7;
  EXPECT_EQ(SlideRestoreRect(1), (TRectI{19 + 7 - 25, 29, 30 + 7, 42}));
  EXPECT_EQ(SlideRestoreRect(2), (TRectI{35 - 7, 29, 46 - 7 + 25, 42}));
  // Reduced effects: no slide (offset 0), the plain body.
  EffectsReduced = true;
  rs.SlideOffset[0] = rs.SlideOffset[1] = 0;
  EXPECT_EQ(SlideRestoreRect(1), Body(1));
  EXPECT_EQ(SlideRestoreRect(2), Body(2));
}

TEST_F(DirtyRedraw, SlideRestoresOnlyWhileTheFlagIsSet) {
  TRenderState& rs = RenderState;
  rs.RemovedPair[1] = 1;
  rs.RemovedPair[2] = 2;
  SelectionState.RemoveDirA = -1;
  SelectionState.RemoveDirB = 1;
  RedrawDirtyTiles();
  EXPECT_TRUE(Untouched());
  // The pair alone drew nothing above. With the flag set, the redraw restores both slide areas and
  // uses the flag up; a render that still finds a fade running has to set it anew.
  rs.RemoveAnimRunning = true;
  RedrawDirtyTiles();
  EXPECT_TRUE(OnlyInside({SlideRestoreRect(1), SlideRestoreRect(2)}));
  // No fade runs (no undo entry): the render did not set the flag again.
  EXPECT_FALSE(rs.RemoveAnimRunning);
}

// A pair is removed and fades and slides over 16 ms frames while the mouse
// rests on another tile; when the fade is over the scene is a full render.
TEST_F(DirtyRedraw, TheFadeEndsAsAFullRender) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced effects" : "all effects");
    EffectsReduced = reduced;
    RenderBoardToScene();
    NegateTile(1);
    NegateTile(2);
    // The fade needs the pair in the undo list, whose entries count from 1; without an entry none
    // would run.
    UndoCount = 1;
    UndoTileA[1] = 1;
    UndoTileB[1] = 2;
    RemoveStartTime = GameClock;
    SelectionState.RemoveDirA = -1;
    SelectionState.RemoveDirB = 1;
    TRenderState& rs = RenderState;
    rs.RemovedPair[1] = 1;
    rs.RemovedPair[2] = 2;
    rs.RemoveAnimRunning = true;
    SelectionState.HoverTile = 4;
    rs.RedrawHover = 4;
    // The last of the 20 redraws sees the clock 19 * 16 = 304 ms after RemoveStartTime, so the
    // fade must have ended by then.
    for (int frame = 0; frame < 20; ++frame) {
      RedrawDirtyTiles();
      GameClock += 16;
    }
    EXPECT_FALSE(rs.RemoveAnimRunning);
    const TBitmap32 ref = FullRender();
    EXPECT_TRUE(InsideEquals({{0, 0, SceneW, SceneH}}, ref));
    // Put the pair back for the second round.
    NegateTile(1);
    NegateTile(2);
    UndoCount = 0;
    ResetRenderState();
  }
}

// A take-back while the removal fade of the pair it puts back still runs
// ends that fade: the pair removed before it is not drawn again, neither by
// a whole render (pause, menu, reshuffle) nor by the following frames.
class TakeBackFade : public PlayScreen {};

TEST_F(TakeBackFade, ATakeBackEndsTheRemovalFade) {
  struct TRow {
    std::uint32_t after;  // ms from the match to the take-back
    bool reduced;
  };
  for (const TRow row : {TRow{0, false}, TRow{100, false}, TRow{254, false}, TRow{0, true}, TRow{100, true},
                         TRow{254, true}}) {
    SCOPED_TRACE(std::to_string(row.after) + " ms, " + (row.reduced ? "reduced effects" : "all effects"));
    PlayScreen::SetUp();
    EffectsReduced = row.reduced;
    RowOfTwoPairs();
    RenderBoardToScene();
    MatchPair(1, 4);
    for (int f = 0; f < 20; ++f) PlayFrame();  // its fade is over
    MatchPair(2, 3);
    ASSERT_EQ(UndoCount, 2);
    const std::uint32_t matched = GameClock;
    while (GameClock + 16 <= matched + row.after) PlayFrame();
    GameClock = matched + row.after;
    TakeBack();
    ASSERT_EQ(UndoCount, 1);
    ASSERT_GT(Tiles[2].Face, 0);
    // Pair (1, 4) stays removed and is not drawn, also when the scene is
    // drawn whole now (the player pauses) and the frames go on after it.
    EXPECT_EQ(PixelsDiffering(WholeRenderKeepingState(), RenderWithoutRemoved()), 0);
    RenderBoardToScene();
    for (int f = 0; f < 30; ++f) PlayFrame();
    EXPECT_FALSE(RenderState.RemoveAnimRunning);
    EXPECT_EQ(PixelsDiffering(RenderWithoutRemoved()), 0);
  }
}

TEST_F(DirtyRedraw, FourHundredFiftyTwoChangedTilesAllRestored) {
  SceneBitmap.SetSize(800, 600);
  SceneBitmap.Clear(Sentinel);
  BoardPicture = Sheet(800, 600, dmOpaque, BoardColor);
  int n = 0;
  // A layer holds 16 * 9 = 144 tiles, so three layers give 432 and the fourth adds the last 20.
  // Each loop tests the limit, because reaching it has to end all three.
  for (int z = 0; z < 4 && n < MaxTiles; ++z)
    for (int y = 0; y <= 16 && n < MaxTiles; y += 2)
      for (int x = 0; x <= 30 && n < MaxTiles; x += 2) {
        ++n;
        AddTile(n, x, y, z, 1 + n % 42);
      }
  ASSERT_EQ(n, 452);
  RenderState.ChangedTiles[0] = 452;
  std::vector<TRectI> faces;
  for (int i = 1; i <= 452; ++i) {
    // Numbers run from 452 down to 1, so upper layers come first. Restoring a lower tile
    // afterwards must leave those above it intact, which takes a restore that draws whatever lies
    // in the rectangle, not just the one tile.
    RenderState.ChangedTiles[i] = static_cast<std::uint16_t>(453 - i);
    faces.push_back(Face(i));
  }
  RedrawDirtyTiles();
  EXPECT_EQ(RenderState.ChangedTiles[0], 0);
  EXPECT_TRUE(OnlyInside(faces));
  TBitmap32 ref(800, 600);
  RenderBoard(ref, 0, 0);
  EXPECT_TRUE(InsideEquals(faces, ref));
}

TEST_F(DirtyRedraw, RestoreRectMatchesAWholeRender) {
  HoverHighlight = true;
  SelectionState.HoverTile = 3;
  SelectionState.SelectedTile = 1;
  // The arguments are left, top, width and height: 10 + 60 = 70 and 20 + 40 = 60. The area takes
  // in the hovered tile 3 and the selected tile 1, so both must look as they do in a whole render.
  RestoreRect(10, 20, 60, 40);
  EXPECT_TRUE(OnlyInside({{10, 20, 70, 60}}));
  EXPECT_TRUE(InsideEquals({{10, 20, 70, 60}}, FullRender()));
}

}  // namespace
