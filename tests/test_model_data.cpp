#include <gtest/gtest.h>

#include "game/u_MahJongg.h"
#include "tests/TileFixture.h"

using namespace q;

namespace {

// Places tile n at (x, y, z) with a face, as the layout loader and the deal would.
void Place(int n, int x, int y, int z, int face) {
  qt::PlaceTile(n, x, y, z);
  Tiles[n].Face = static_cast<std::int8_t>(face);
}

class ModelData : public ::testing::Test {
 protected:
  void SetUp() override { ResetMahJonggState(); }
};

}  // namespace

TEST_F(ModelData, EmptyTableRestoresNothingAndCountsZero) {
  RestoreAllTiles();
  CountTilesLeft();
  EXPECT_EQ(TilesLeft, 0);
  EXPECT_EQ(Tiles[1], TTile{});
}

TEST_F(ModelData, RemovedTileComesBackInAllFourCells) {
  Place(1, 3, 5, 2, 17);
  Place(2, 5, 5, 2, 9);
  TileCount = 2;
  qt::NegateTile(1);
  CountTilesLeft();
  EXPECT_EQ(TilesLeft, 1);
  EXPECT_EQ(GridCell(4, 6, 2).TileRef, -1);
  EXPECT_EQ(GridCell(4, 6, 2).Quarter, -4);
  RestoreAllTiles();
  CountTilesLeft();
  EXPECT_EQ(TilesLeft, 2);
  EXPECT_EQ(Tiles[1].Face, 17);
  const std::int8_t quarters[4] = {1, 2, 3, 4};
  int i = 0;
  for (int dy = 0; dy <= 1; ++dy)
    for (int dx = 0; dx <= 1; ++dx) {
      EXPECT_EQ(GridCell(3 + dx, 5 + dy, 2).TileRef, 1);
      EXPECT_EQ(GridCell(3 + dx, 5 + dy, 2).Quarter, quarters[i++]);
    }
  EXPECT_EQ(Tiles[2].Face, 9) << "a present tile is unchanged";
}

TEST_F(ModelData, ClearGridEmptiesEveryCellATileCanFill) {
  // Tiles at the four corners of the position limits, on the lowest and highest layers.
  Place(1, 0, 0, 0, 1);
  Place(2, 30, 16, 8, 1);
  Place(3, 30, 0, 9 - 1, 1);
  Place(4, 0, 16, 0, 1);
  GridCell(33, 19, 9).TileRef = 99;  // beyond what a tile can fill: left alone
  TileCount = 4;
  ClearGrid();
  for (int x = 0; x <= 31; ++x)
    for (int y = 0; y <= 17; ++y)
      for (int z = 0; z <= 9; ++z) ASSERT_EQ(GridCell(x, y, z), TGridCell{}) << x << "," << y << "," << z;
  EXPECT_EQ(GridCell(33, 19, 9).TileRef, 99);
  EXPECT_EQ(TileCount, 4) << "ClearGrid touches only the grid";
  EXPECT_EQ(Tiles[2].X, 30);
}

TEST_F(ModelData, TablesKeepTheirDeclaredBounds) {
  EXPECT_THROW(Tiles[0], ERangeError);  // tile 0 names no tile
  EXPECT_THROW(Tiles[MaxTiles + 1], ERangeError);
  EXPECT_NO_THROW(GridCell(-1, -1, 0));  // the empty column and row left of and above cell 0
  EXPECT_NO_THROW(GridCell(33, 19, 9));
  EXPECT_THROW(GridCell(34, 0, 0), ERangeError);
  EXPECT_THROW(GridCell(0, 0, 10), ERangeError);
  EXPECT_THROW(FreeCount(0), ERangeError);
  EXPECT_THROW(FreeCount(35), ERangeError);
  EXPECT_THROW(FreeTile(5, 1), ERangeError);
  EXPECT_THROW(UndoTileA[453], ERangeError);
}

TEST_F(ModelData, ResetZeroesEverything) {
  Place(1, 1, 1, 1, 5);
  TileCount = 1;
  Score = 500;
  LayoutName = "Traditional";
  SelectionState.SelectedTile = 1;
  ResetMahJonggState();
  EXPECT_EQ(TileCount, 0);
  EXPECT_EQ(Score, 0);
  EXPECT_TRUE(LayoutName.empty());
  EXPECT_EQ(SelectionState.SelectedTile, 0);
  EXPECT_EQ(GridCell(1, 1, 1), TGridCell{});
  EXPECT_EQ(LayoutBounds, TLayoutBounds{});
  EXPECT_EQ(LayoutBounds.MinX, 127);
  EXPECT_EQ(LayoutBounds.MaxX, -1);
}
