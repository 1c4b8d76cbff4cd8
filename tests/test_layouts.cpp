#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "content/builder/LayoutSource.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "platform/FileSys.h"
#include "platform/Report.h"
#include "services/u_Encrypt.h"
#include "tests/TestSupport.h"

using namespace q;
using qt::TScratchDir;

namespace {

// The format is a 16-bit count with the low byte first, three bytes for each tile (column, row,
// layer) and one byte for the least number of starting moves. Two tiles make 2 + 6 + 1 = 9 bytes.
// The count is passed separately so that a test can make it disagree with the tiles.
std::vector<std::uint8_t> LayoutBytes(std::uint16_t count, const std::vector<TLayoutPos>& tiles, std::uint8_t minMoves) {
  std::vector<std::uint8_t> b = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
  for (const auto& t : tiles) {
    b.push_back(t.X);
    b.push_back(t.Y);
    b.push_back(t.Layer);
  }
  b.push_back(minMoves);
  return b;
}

// A two-tile "Traditional" to fall back on.
void WriteTraditional() {
  qt::WriteScrambled("LAYOUTS\\Traditional.lyb", LayoutBytes(2, {{0, 0, 0}, {2, 0, 0}}, 1));
}

class Layouts : public ::testing::Test {
 protected:
  // The loader works on global state, so each test starts from an empty one. The scratch folder is
  // a member and so is already in place when this runs.
  void SetUp() override {
    ResetMahJonggState();
    ClearReportedProblems();
  }
  TScratchDir dir;
};

}  // namespace

TEST_F(Layouts, OneTileMarksItsFourCellsAndTheBounds) {
  // A second tile far off: a layout of a single tile is refused (one free tile when full).
  qt::WriteScrambled("LAYOUTS\\One.lyb", LayoutBytes(2, {{3, 5, 2}, {20, 10, 0}}, 7));
  LoadLayout("One");
  EXPECT_EQ(LayoutName, "One");
  EXPECT_EQ(TileCount, 2);
  EXPECT_EQ(MinStartMoves, 7);
  EXPECT_EQ(Tiles[1].X, 3);
  EXPECT_EQ(Tiles[1].Y, 5);
  EXPECT_EQ(Tiles[1].Layer, 2);
  struct Cell {
    int gx, gy;
    std::int8_t quarter;
  };
  // Grid indices are the cell plus one.
  for (const Cell c : {Cell{4, 6, 1}, Cell{5, 6, 2}, Cell{4, 7, 3}, Cell{5, 7, 4}}) {
    EXPECT_EQ(Grid[c.gx][c.gy][2].TileRef, 1);
    EXPECT_EQ(Grid[c.gx][c.gy][2].Quarter, c.quarter);
  }
  // The order is top layer, first and last column, first and last row. The last column is the
  // corner of the outermost tile, 20, not the cell 21 that it also covers.
  EXPECT_EQ(LayoutBounds, (TLayoutBounds{2, 3, 20, 5, 10}));
}

// A game must be able to start on a layout: one without tiles, or with a
// single free tile when full (lost at once), is refused like a damaged file.
TEST_F(Layouts, EmptyOrSingleFreeTileLayoutsAreRefused) {
  WriteTraditional();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"count zero", {0, 0, 4}},
      {"one tile", LayoutBytes(1, {{3, 5, 2}}, 1)},
      // Tile 3 on layer 1 lies on the joint of tiles 1 and 2 and half covers
      // each of them, so only tile 3 is free.
      {"three tiles, one free", LayoutBytes(3, {{0, 0, 0}, {2, 0, 0}, {1, 0, 1}}, 1)},
  };
  for (const auto& c : cases) {
    // Without the reset, a tile count of 2 left by the case before could pass for a successful
    // fallback.
    ResetMahJonggState();
    ClearReportedProblems();
    qt::WriteScrambled("LAYOUTS\\Bad.lyb", c.bytes);
    LoadLayout("Bad");
    EXPECT_EQ(LayoutName, "Traditional") << c.what;
    EXPECT_EQ(TileCount, 2) << c.what;
    EXPECT_EQ(ReportedProblems().size(), 1u) << c.what;
  }
  // Two tiles side by side on one layer are two free tiles: fine.
  qt::WriteScrambled("LAYOUTS\\Pair.lyb", LayoutBytes(2, {{6, 6, 0}, {8, 6, 0}}, 1));
  LoadLayout("Pair");
  EXPECT_EQ(LayoutName, "Pair");
}

TEST_F(Layouts, MissingFileFallsBackToTraditional) {
  WriteTraditional();
  LoadLayout("Nowhere");
  EXPECT_EQ(LayoutName, "Traditional");
  EXPECT_EQ(TileCount, 2);
  EXPECT_TRUE(ReportedProblems().empty()) << "a missing layout is an ordinary fallback";
}

TEST_F(Layouts, NamesOfAnotherCaseLoadTheSameFile) {
  qt::WriteScrambled("LAYOUTS\\Cross.lyb", LayoutBytes(2, {{4, 4, 0}, {6, 4, 0}}, 1));
  LoadLayout("CROSS");
  EXPECT_EQ(TileCount, 2);
  // The name stays as the caller spelled it, although the file on disk is called Cross.
  EXPECT_EQ(LayoutName, "CROSS");
  EXPECT_EQ(Tiles[2].X, 6);
}

TEST_F(Layouts, SecondLayoutLeavesNothingOfTheFirst) {
  qt::WriteScrambled("LAYOUTS\\Wide.lyb", LayoutBytes(4, {{0, 0, 0}, {28, 14, 0}, {10, 10, 1}, {20, 2, 8}}, 2));
  qt::WriteScrambled("LAYOUTS\\Small.lyb", LayoutBytes(2, {{12, 8, 0}, {14, 8, 0}}, 1));
  LoadLayout("Wide");
  LoadLayout("Small");
  int filled = 0;
  // GridCell takes layout cells without the plus one of Grid. The last allowed corner is column 30
  // and row 16, and its tile reaches cells 31 and 17, so the loops cover them all.
  for (int x = 0; x <= 31; ++x)
    for (int y = 0; y <= 17; ++y)
      for (int z = 0; z <= 9; ++z) filled += GridCell(x, y, z).TileRef != 0;
  // Two tiles of four cells each. Cells left over from the four tiles of "Wide" would raise the
  // number.
  EXPECT_EQ(filled, 8);
  EXPECT_EQ(LayoutBounds, (TLayoutBounds{0, 12, 14, 8, 8}));
}

TEST_F(Layouts, DamagedFilesAreRefusedWithTheFallback) {
  WriteTraditional();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<TLayoutPos> full(452);
  for (int i = 0; i < 452; ++i) full[i] = {static_cast<std::uint8_t>((i % 16) * 2), static_cast<std::uint8_t>(((i / 16) % 9) * 2), static_cast<std::uint8_t>(i / 144)};
  const Case cases[] = {
      {"two bytes", {1, 0}},
      {"shorter than its count", LayoutBytes(2, {{0, 0, 0}}, 1)},
      {"no last byte", [] {
         auto b = LayoutBytes(1, {{0, 0, 0}}, 1);
         b.pop_back();
         return b;
       }()},
      {"count 453", [&] {
         auto v = full;
         v.push_back({0, 0, 5});
         return LayoutBytes(453, v, 1);
       }()},
      {"column 31", LayoutBytes(2, {{0, 0, 0}, {31, 0, 0}}, 1)},
      {"row 17", LayoutBytes(2, {{0, 0, 0}, {0, 17, 0}}, 1)},
      {"layer 9", LayoutBytes(2, {{0, 0, 0}, {4, 0, 9}}, 1)},
      {"overlap by one cell", LayoutBytes(2, {{4, 4, 3}, {5, 5, 3}}, 1)},
      {"same place twice", LayoutBytes(2, {{4, 4, 3}, {4, 4, 3}}, 1)},
  };
  for (const auto& c : cases) {
    ResetMahJonggState();
    ClearReportedProblems();
    qt::WriteScrambled("LAYOUTS\\Bad.lyb", c.bytes);
    LoadLayout("Bad");
    EXPECT_EQ(LayoutName, "Traditional") << c.what;
    EXPECT_EQ(TileCount, 2) << c.what;
    ASSERT_EQ(ReportedProblems().size(), 1u) << c.what;
    EXPECT_NE(ReportedProblems()[0].find("/LAYOUTS/Bad.lyb"), std::string::npos) << ReportedProblems()[0];
  }
  // The largest layout the limits allow is fine, and bytes after the last field are never read.
  auto ok = LayoutBytes(452, full, 3);
  ok.push_back(0xEE);
  qt::WriteScrambled("LAYOUTS\\Full.lyb", ok);
  LoadLayout("Full");
  EXPECT_EQ(LayoutName, "Full");
  EXPECT_EQ(TileCount, 452);
  EXPECT_EQ(LayoutBounds, (TLayoutBounds{3, 0, 30, 0, 16}));
}

TEST_F(Layouts, FailedFallbackLeavesThePreviousLayoutWhole) {
  WriteTraditional();
  qt::WriteScrambled("LAYOUTS\\Good.lyb", LayoutBytes(2, {{8, 8, 1}, {10, 8, 1}}, 2));
  LoadLayout("Good");
  // Now "Traditional" itself is damaged, then gone.
  qt::WriteScrambled("LAYOUTS\\Traditional.lyb", {5, 0, 1});
  // A single byte cannot even hold the count. The damaged "Traditional" claims 5 tiles but has one
  // byte for them.
  qt::WriteScrambled("LAYOUTS\\Bad.lyb", {9});
  // The error comes from the fallback. A damaged "Traditional" gives EDataError, an absent one
  // EFOpenError, as there is nothing further to turn to.
  EXPECT_THROW(LoadLayout("Bad"), EDataError);
  std::filesystem::remove("LAYOUTS/Traditional.lyb");
  EXPECT_THROW(LoadLayout("Nowhere"), EFOpenError);
  // Name, tiles, grid and bounds must all still belong to "Good", so a load may not change the
  // shared state before its file has passed the checks.
  EXPECT_EQ(LayoutName, "Good");
  EXPECT_EQ(TileCount, 2);
  EXPECT_EQ(GridCell(8, 8, 1).TileRef, 1);
  EXPECT_EQ(LayoutBounds, (TLayoutBounds{1, 8, 10, 8, 8}));
}

TEST(LayoutSource, RowsBlocksAndCentering) {
  std::istringstream in(
      "# comment\n"
      "name Two Rows\n"
      "minmoves 2\n"
      "row 0 0 0 4   # three tiles\n"
      "block 1 1 1 3 1\n"
      "tile 2 2 1\n");
  // A row places a tile at every second column up to and including the end, so 0 to 4 gives 0, 2
  // and 4. The source puts the layer first: "tile 2 2 1" is column 2, row 1, layer 2, while a
  // TLayoutPos holds the layer last.
  const auto L = qc::ParseLayoutSource(in, "t.lay");
  EXPECT_EQ(L.Name, "Two Rows");
  EXPECT_EQ(L.MinStartMoves, 2);
  EXPECT_EQ(L.Positions, (std::vector<TLayoutPos>{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {1, 1, 1}, {3, 1, 1}, {2, 1, 2}}));
  // The board has 32 by 18 cells and the two tiles together take 4 by 2, so the shift is (32 - 4)
  // / 2 = 14 columns and (18 - 2) / 2 = 8 rows.
  std::istringstream centred("name C\ncenter\ntile 0 0 0\ntile 0 2 0\n");
  // Two tiles cover cells 0..3 by 0..1: shifted to 14..17 by 8..9.
  EXPECT_EQ(qc::ParseLayoutSource(centred, "c.lay").Positions, (std::vector<TLayoutPos>{{14, 8, 0}, {16, 8, 0}}));
  std::istringstream bad("name B\nrow 0 x 0 4\n");
  EXPECT_THROW(qc::ParseLayoutSource(bad, "b.lay"), std::runtime_error);
  // The tile on layer 1 half covers the first two; the third is open on its right.
  EXPECT_EQ(qc::CountFreeWhenFull({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {1, 0, 1}}), 2);
}

TEST(ShippedLayouts, EveryLayoutLoadsWithinTheLimits) {
  ScrambleKey = BuildScrambleKey;
  const std::filesystem::path data = QUILLORY_DATA_DIR;
  ASSERT_TRUE(std::filesystem::is_directory(data)) << data;
  const auto previous = std::filesystem::current_path();
  // The key depends on the name as it is given, so the files must be opened as LAYOUTS\... from
  // inside the data folder. A full path would give another key.
  std::filesystem::current_path(data);
  const auto files = FindFiles("LAYOUTS\\*.lyb");
  EXPECT_GE(files.size(), 12u);
  bool sawTraditional = false, sawLargest = false;
  for (const auto& f : files) {
    ResetMahJonggState();
    ClearReportedProblems();
    // Cuts off the four characters of ".lyb", because LoadLayout takes the bare name.
    const std::string name = f.substr(0, f.size() - 4);
    LoadLayout(name);
    EXPECT_EQ(LayoutName, name);
    // This shows that the file itself was accepted, since a damaged one is reported before the
    // fallback is used.
    EXPECT_TRUE(ReportedProblems().empty()) << name;
    EXPECT_GT(TileCount, 0) << name;
    // Tiles leave the board in pairs, so an odd number could never be cleared.
    EXPECT_EQ(TileCount % 2, 0) << name;
    EXPECT_GE(MinStartMoves, 1) << name;
    EXPECT_GE(LayoutBounds.MinX, 0);
    EXPECT_LE(LayoutBounds.MaxX, 30);
    EXPECT_GE(LayoutBounds.MinY, 0);
    EXPECT_LE(LayoutBounds.MaxY, 16);
    EXPECT_LE(LayoutBounds.MaxLayer, 8);
    if (name == "Traditional") {
      sawTraditional = true;
      EXPECT_EQ(TileCount, 144);
    }
    // At least one shipped layout must use the full tile count, and each one that does must also
    // reach the top layer, 8.
    if (TileCount == 452) {
      sawLargest = true;
      EXPECT_EQ(LayoutBounds.MaxLayer, 8);
    }
  }
  std::filesystem::current_path(previous);
  EXPECT_TRUE(sawTraditional);
  EXPECT_TRUE(sawLargest);
}

TEST(ShippedLayouts, FileListNamesExactlyTheShippedFiles) {
  ScrambleKey = BuildScrambleKey;
  const std::filesystem::path data = QUILLORY_DATA_DIR;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(data);
  TStringList lines;
  LoadScrambledLines("FILELIST.TXT", sdUnscramble, lines, ScrambleKey);
  ASSERT_FALSE(lines.empty());
  // The first line holds the number of names that follow it.
  EXPECT_EQ(std::stoul(lines[0]), lines.size() - 1);
  // A set drops repeated names, so it keeps its full size only if no line occurs twice.
  std::set<std::string> listed(lines.begin() + 1, lines.end());
  EXPECT_EQ(listed.size(), lines.size() - 1) << "no file twice";
  for (const auto& l : listed) EXPECT_TRUE(FileExists(l)) << l;
  // If each listed name stands for its own file, equal counts mean that no file on disk is absent
  // from the list. The list does not name itself, so it is left out of the count.
  std::size_t onDisk = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator("."))
    if (e.is_regular_file() && e.path().filename() != "FILELIST.TXT") ++onDisk;
  EXPECT_EQ(onDisk, listed.size());
  std::filesystem::current_path(previous);
}
