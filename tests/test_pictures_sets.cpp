// Tile sets and boards: configuration values and their checks, every picture
// fallback chain, the stamped miniature, the panels, overlay and buttons drawn
// onto the board picture, and what a failed load leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "game/GeometryRecord.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggPictures.h"
#include "game/u_MahJonggView.h"
#include "menus/u_GlobalState.h"
#include "platform/Errors.h"
#include "platform/FileSys.h"
#include "platform/Report.h"
#include "render/u_Graphix.h"
#include "tests/PictureFixture.h"

using namespace q;
using qt::Near;
using qt::WritePicture;

namespace {

// A colour of its own for every file name, far enough apart for JPEG.
std::map<std::string, TColor32>& Colours() {
  // The map lives for the whole program, so a name keeps its colour across tests and an expected
  // value can be looked up again after the picture was written. The reference lets ColourOf add to
  // the same map.
  static std::map<std::string, TColor32> m;
  return m;
}
TColor32 ColourOf(const std::string& name) {
  auto& m = Colours();
  if (auto it = m.find(name); it != m.end()) return it->second;
  // The next index is read as a three-digit number in base 6, one digit per channel, in steps of
  // 40 from 20. The first name gets i = 1 and (60, 20, 20), the sixth i = 6 and (20, 60, 20).
  // Channels stay at or below 220, and colours repeat only from the 217th name on. A colour
  // depends on the order in which names are first asked for, so tests compare through ColourOf and
  // not with literals.
  const int i = static_cast<int>(m.size()) + 1;
  const TColor32 c = Color32(static_cast<std::uint8_t>(20 + (i % 6) * 40),
                             static_cast<std::uint8_t>(20 + ((i / 6) % 6) * 40),
                             static_cast<std::uint8_t>(20 + ((i / 36) % 6) * 40));
  m.emplace(name, c);
  return c;
}
void Flat(const std::string& name, int w, int h) { WritePicture(name, w, h, ColourOf(name)); }
// As a mask, white gives alpha 255, so the picture under it stays fully opaque.
void White(const std::string& name, int w, int h) { WritePicture(name, w, h, clWhite32); }

// The assertion makes sure the file existed; a mistyped name would otherwise let a fallback case
// run with nothing removed. ASSERT_TRUE leaves only this helper, so the calling test runs on after
// a failure.
void Remove(const std::string& logical) { ASSERT_TRUE(DeleteFile(logical)) << logical; }

// Tile-set configuration values by line. Face 41 x -9 gives steps 20 and -4.
std::map<int, std::string> TileSetValues() {
  // The keys are the line numbers that the loader's error messages use, so a test can change one
  // entry and expect its key in the message.
  return {{1, "1"},   {2, "2"},     {4, "30"},    {5, "40"},  {7, "41"},  {8, "-9"},
          {10, "5"},  {11, "-6"},   {16, "3"},    {17, "4"},  {19, "-2"}, {20, "-3"},
          {22, "-1"}, {24, "20"},   {25, "10"},   {26, "12"}, {27, "14"}, {28, "1000"},
          {29, "-1000"}, {30, "7"}, {31, "2"},    {32, "9"},  {33, "-11"}, {34, "1"},
          {35, "2"},  {36, "3"},    {37, "4"},    {39, "50"}, {40, "60"}, {42, "5"},
          {43, "-7"}, {45, "0"},    {46, "0"},    {47, "0"},  {48, "0"}};
}

// The body sheet: 300 x 20, five frames of 60. Frame 0 has a colour per pixel
// (so one pixel tells which panel was drawn last), frame 4 is flat.
TColor32 BodyPixel(int x, int y) {
  // With x up to 59 and y up to 19 the channels reach at most 236 and 190, so no value wraps and
  // each pixel of the frame has its own colour.
  if (x < 60) return Color32(static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 10), 100);
  // Frame 4 starts at 4 * 60 = 240.
  if (x >= 240) return Color32(250, 250, 0);
  return Color32(0, 0, 0);
}
// Its mask: frames 0..3 opaque, frame 4 opaque only in its first 10 columns.
TColor32 BodyMaskPixel(int x, int) { return x < 250 ? clWhite32 : Color32(0, 0, 0); }

// Writes a complete set, so that a load of it needs no default file as long as the tile style is
// 0. Calling it again puts back whatever a test removed or changed, which the loops over cases
// rely on.
void WriteTileSet(const std::string& name) {
  const std::string ts = "TileSets\\" + name;
  qt::WriteConfig(ts + ".crd", 49, TileSetValues(), qt::TileSetLabelLines);
  Flat(ts + ".KQG", 64, 48);
  Flat(ts + "Symb.KQG", 64, 48);
  White(ts + "Symba.KQG", 64, 48);
  WritePicture(ts + "F.KQB", 300, 20, BodyPixel);
  // The body mask carries the style number in its name and does not follow MaskFileName; only
  // style 0 is written here, so other styles must fall back.
  WritePicture(ts + "0FA.KQB", 300, 20, BodyMaskPixel);
  Flat(ts + "B.KQB", 30, 8);
  Flat(ts + "E.KQB", 16, 8);
  White(ts + "Ea.KQB", 16, 8);
  Flat("Boards\\" + name + "P.KQB", 40, 30);
  Flat("Boards\\" + name + "P.KQG", 40, 30);
  // The miniature picture, with one magenta pixel at (1, 1).
  const TColor32 mini = ColourOf(ts + "P.KQB");
  // The name ends in B, so the picture is stored as BMP and its pixels come back exact. The colour
  // key needs that, since lossy JPEG could shift the magenta pixel. It is also why tests compare
  // KQB pixels with EXPECT_EQ and KQG pixels with Near.
  WritePicture(ts + "P.KQB", 6, 4, [mini](int x, int y) { return x == 1 && y == 1 ? clMagenta32 : mini; });
}

// Gives each fallback a last file to land on. The sizes differ from those of a written set, so
// geometry shows which file was taken: DefaultB is 20 wide and gives a corner patch of 5, a set's
// own B is 30 wide and gives 7.
void WriteDefaults() {
  WriteTileSet("MahJongg");
  Flat("TileSets\\DefaultF.KQB", 250, 10);
  // These masks are 250 x 10 while a set's own body sheet is 300 x 20, so a set that lacks only
  // its mask is loaded with a mask smaller than its picture.
  for (const char* style : {"0", "1", "2"}) White(std::string("TileSets\\Default") + style + "FA.KQB", 250, 10);
  Flat("TileSets\\DefaultB.KQB", 20, 8);
  Flat("TileSets\\DefaultC.KQB", 16, 8);
  White("TileSets\\DefaultCa.KQB", 16, 8);
  Flat("TileSets\\DefaultP.KQB", 6, 4);
  Flat("Graphics\\Preview.KQG", 50, 20);
}

// The loaders work on global state, so each test starts by resetting the graphics, geometry, model
// and picture records and then writes the default files and a complete set "Test". No tile set is
// loaded yet; tests about a first load depend on that.
struct SetsTest : ::testing::Test {
  qt::TScratchDir dir;
  void SetUp() override {
    ResetGraphixState();
    ResetGeometry();
    ResetMahJonggState();
    ResetMahJonggPicturesState();
    Language = 0;
    Graphix.RecordOpenedFiles = true;
    WriteDefaults();
    WriteTileSet("Test");
  }
  void TearDown() override { ResetGraphixState(); }
  void Load(const std::string& name) {
    // Cleared before the load, so Opened speaks of the latest load only, including one that threw
    // part of the way.
    Graphix.OpenedFiles.clear();
    LoadTileSet(name);
  }
  // Compares the logical name exactly, with backslashes and case as the loader passed it.
  bool Opened(const std::string& f) const {
    for (const auto& o : Graphix.OpenedFiles)
      if (o == f) return true;
    return false;
  }
};

}  // namespace

TEST_F(SetsTest, TileSetLoadsEveryPictureAndValue) {
  Load("Test");
  EXPECT_EQ(TileSetName, "Test");
  // The whole list is compared, so an extra file, a missing one or another order fails. The face
  // sheet has no mask in it, which fits its opaque draw mode below.
  EXPECT_EQ(Graphix.OpenedFiles,
            (std::vector<std::string>{"TileSets\\Test.KQG", "TileSets\\TestSymb.KQG", "TileSets\\TestSymba.KQG",
                                      "TileSets\\TestF.KQB", "TileSets\\Test0FA.KQB", "TileSets\\TestB.KQB",
                                      "TileSets\\TestE.KQB", "TileSets\\TestEa.KQB", "Boards\\TestP.KQB",
                                      "TileSets\\TestP.KQB"}));
  const TGeometry& g = Geometry;
  EXPECT_EQ(g.TileSetLine1, 1);
  EXPECT_EQ(g.TileSetLine2, 2);
  EXPECT_EQ(g.HitWidth, 30);
  EXPECT_EQ(g.HitHeight, 40);
  EXPECT_EQ(g.FaceWidth, 41);
  EXPECT_EQ(g.FaceHeight, -9);
  EXPECT_EQ(g.StepX, 20);  // 41 div 2
  EXPECT_EQ(g.StepY, -4);  // -9 div 2, toward zero
  // Equal to five face heights: 5 * -9.
  EXPECT_EQ(g.UnavailableFacesY, -45);
  EXPECT_EQ(g.LayerDX, 5);
  EXPECT_EQ(g.LayerDY, -6);
  EXPECT_EQ(g.HitOffsetX, 3);
  EXPECT_EQ(g.HitOffsetY, 4);
  EXPECT_EQ(g.BodyOffsetX, -2);
  EXPECT_EQ(g.BodyOffsetY, -3);
  EXPECT_TRUE(g.TileSetLine22);
  EXPECT_EQ(g.MiniSpriteX, 20);
  EXPECT_EQ(g.MiniSpriteY, 10);
  EXPECT_EQ(g.MiniSpriteWidth, 12);
  EXPECT_EQ(g.MiniSpriteHeight, 14);
  EXPECT_EQ(g.TileSetLine28, 1000);
  EXPECT_EQ(g.TileSetLine29, -1000);
  EXPECT_EQ(g.TileSetLine30, 7);
  EXPECT_EQ(g.MiniLayerShift, 2);
  EXPECT_EQ(g.MiniStepX, 9);
  EXPECT_EQ(g.MiniStepY, -11);
  EXPECT_EQ(g.MiniTopOffsetX, 1);
  EXPECT_EQ(g.MiniTopOffsetY, 2);
  EXPECT_EQ(g.MiniTopSrcLeft, 3);
  EXPECT_EQ(g.MiniTopSrcBottom, 4);
  EXPECT_EQ(g.MiniOriginX, 50);
  EXPECT_EQ(g.MiniOriginY, 60);
  // 300 / 5 = 60 and 30 div 4 = 7.
  EXPECT_EQ(g.BodyFrameWidth, 60);
  // The frames lie side by side, so a frame has the sheet's full height; the same holds for the
  // corner patch.
  EXPECT_EQ(g.BodyFrameHeight, 20);
  EXPECT_EQ(g.CornerPatchWidth, 7);
  EXPECT_EQ(g.CornerPatchHeight, 8);
  // Draw modes as loaded; the preview picture takes the background's size.
  EXPECT_EQ(FaceSheet->DrawMode, dmOpaque);
  EXPECT_EQ(SymbolSheet->DrawMode, dmBlend);
  EXPECT_EQ(TileBodySheet->DrawMode, dmBlend);
  EXPECT_EQ(CornerPatchSheet->DrawMode, dmBlend);
  EXPECT_EQ(HoverSheet->DrawMode, dmBlend);
  EXPECT_EQ(PreviewBackground->DrawMode, dmBlend);
  EXPECT_EQ(Image1.Width(), 40);
  EXPECT_EQ(Image1.Height(), 30);
  // The miniature stamped at (20, 10) of the face sheet, its magenta pixel keyed out.
  EXPECT_EQ(FaceSheet->Pixel(20, 10), ColourOf("TileSets\\TestP.KQB"));
  EXPECT_EQ(FaceSheet->Pixel(21, 11), 0x00FF00FFu);
  // The miniature is 6 wide and fills x 20..25, so 19 and 26 are the first columns on either side
  // that must still show the face sheet.
  EXPECT_TRUE(Near(FaceSheet->Pixel(19, 10), ColourOf("TileSets\\Test.KQG")));
  EXPECT_TRUE(Near(FaceSheet->Pixel(26, 10), ColourOf("TileSets\\Test.KQG")));
}

// Each case removes files from a complete set and checks which ones are opened instead. Body sheet
// and mask are not independent: without its own sheet the set also takes the default mask,
// although its own still exists, while a set that lacks only the mask keeps its sheet.
TEST_F(SetsTest, EveryTileSetFallbackTakesTheNextFile) {
  struct Case {
    std::vector<std::string> removed;
    std::vector<std::string> taken;  // opened in place of the removed ones
    std::vector<std::string> notTaken;
  };
  const Case cases[] = {
      {{"TileSets\\TestF.KQB"}, {"TileSets\\DefaultF.KQB", "TileSets\\Default0FA.KQB"}, {"TileSets\\Test0FA.KQB"}},
      {{"TileSets\\Test0FA.KQB"}, {"TileSets\\TestF.KQB", "TileSets\\Default0FA.KQB"}, {}},
      {{"TileSets\\TestB.KQB"}, {"TileSets\\DefaultB.KQB"}, {}},
      {{"TileSets\\TestE.KQB"}, {"TileSets\\DefaultC.KQB", "TileSets\\DefaultCa.KQB"}, {"TileSets\\TestEa.KQB"}},
      {{"Boards\\TestP.KQB"}, {"Boards\\TestP.KQG"}, {"Graphics\\Preview.KQG"}},
      {{"Boards\\TestP.KQB", "Boards\\TestP.KQG"}, {"Graphics\\Preview.KQG"}, {}},
      {{"TileSets\\TestP.KQB"}, {"TileSets\\DefaultP.KQB"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed.front());
    // Restores the files the previous case removed, so that each case lacks only its own.
    WriteTileSet("Test");
    for (const auto& r : c.removed) Remove(r);
    Load("Test");
    for (const auto& t : c.taken) EXPECT_TRUE(Opened(t)) << t;
    for (const auto& t : c.notTaken) EXPECT_FALSE(Opened(t)) << t;
    // The record holds files really opened; a name that was looked for and not found does not
    // appear.
    for (const auto& r : c.removed) EXPECT_FALSE(Opened(r)) << r;
  }
  // The pixels show the files taken by the last loads.
  EXPECT_EQ(FaceSheet->Pixel(20, 10), ColourOf("TileSets\\DefaultP.KQB"));
  // TestP.KQB is still missing from the last case, so this load falls back for two pictures at
  // once.
  Remove("TileSets\\TestB.KQB");
  Load("Test");
  EXPECT_EQ(CornerPatchSheet->Pixel(0, 0), ColourOf("TileSets\\DefaultB.KQB"));
  EXPECT_EQ(Geometry.CornerPatchWidth, 5);  // 20 div 4
}

TEST_F(SetsTest, StyleMaskOfTheSetElseTheDefaultOfThatStyle) {
  // The style is read during the load to build the mask's name, so it has to be set first.
  TileStyle = 2;
  Load("Test");  // the set has no "Test2FA.KQB"
  EXPECT_TRUE(Opened("TileSets\\TestF.KQB"));
  EXPECT_TRUE(Opened("TileSets\\Default2FA.KQB"));
  WritePicture("TileSets\\Test2FA.KQB", 300, 20, clWhite32);
  Load("Test");
  EXPECT_TRUE(Opened("TileSets\\Test2FA.KQB"));
  EXPECT_FALSE(Opened("TileSets\\Default2FA.KQB"));
}

// Without its configuration the set is replaced as a whole: its face sheet is still there but must
// not be opened, so pictures of one set never meet the measurements of another.
TEST_F(SetsTest, ASetWithoutConfigurationLoadsMahJongg) {
  Remove("TileSets\\Test.crd");
  Load("Test");
  EXPECT_EQ(TileSetName, "MahJongg");
  EXPECT_TRUE(Opened("TileSets\\MahJongg.KQG"));
  EXPECT_FALSE(Opened("TileSets\\Test.KQG"));
}

TEST_F(SetsTest, FacePicturesHaveNoFallback) {
  Remove("TileSets\\TestSymba.KQG");
  // A good set is loaded first so that there is a name to keep when the next load throws.
  Load("MahJongg");
  EXPECT_THROW(Load("Test"), EFOpenError);
  EXPECT_EQ(TileSetName, "MahJongg");
}

TEST_F(SetsTest, BadConfigurationsAreRefusedNamingFileAndLine) {
  struct Case {
    int line;
    std::string value;  // "" = file cut before the line
    std::string inMessage;
  };
  const Case cases[] = {
      {7, "128", "line 7: 128 is outside -128..127"},
      {8, "-129", "line 8"},
      {24, "32768", "line 24"},
      {5, "abc", "line 5: \"abc\" is not a number"},
      {22, "maybe", "line 22"},
      {40, "", "line 40: missing"},
      {11, "", "line 11: missing"},
  };
  Load("MahJongg");
  const TGeometry before = Geometry;
  // (30, 30) lies outside the stamped miniature and (20, 10) inside it, so the two pixels checked
  // after each failure cover both the face sheet and the stamp.
  const TColor32 facePixel = FaceSheet->Pixel(30, 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inMessage);
    auto values = TileSetValues();
    int count = 49;
    if (c.value.empty()) count = c.line;
    else values[c.line] = c.value;
    qt::WriteConfig("TileSets\\Test.crd", count, values, qt::TileSetLabelLines);
    try {
      Load("Test");
      ADD_FAILURE() << "no error";
    } catch (const EDataError& e) {
      EXPECT_NE(std::string(e.what()).find("TileSets\\Test.crd, " + c.inMessage), std::string::npos) << e.what();
    }
    // The set loaded before stays whole.
    EXPECT_EQ(TileSetName, "MahJongg");
    EXPECT_TRUE(Geometry.FaceWidth == before.FaceWidth && Geometry.StepY == before.StepY &&
                Geometry.BodyFrameWidth == before.BodyFrameWidth);
    EXPECT_EQ(FaceSheet->Pixel(30, 30), facePixel);
    EXPECT_EQ(FaceSheet->Pixel(20, 10), ColourOf("TileSets\\MahJonggP.KQB"));
  }
}

TEST_F(SetsTest, AFailedLoadPutsTheNameAndStyleOfTheSetInPlaceBack) {
  Load("MahJongg");
  Remove("TileSets\\TestSymba.KQG");
  // The resume of a saved game names the new set and style before the load.
  TileSetName = "Test";
  TileStyle = 2;
  EXPECT_THROW(Load("Test"), EFOpenError);
  EXPECT_EQ(TileSetName, "MahJongg");
  EXPECT_EQ(TileStyle, 0) << "the style the set in place was loaded with";
}

// No set was loaded before, so there is none to keep. The loader falls back to MahJongg and still
// throws the error of the set that was asked for, so a caller sees the failure and has a usable
// set.
TEST_F(SetsTest, AFirstLoadThatFailsLeavesTheDefaultSet) {
  qt::WriteConfig("TileSets\\Test.crd", 20, TileSetValues(), qt::TileSetLabelLines);
  EXPECT_THROW(Load("Test"), EDataError);
  EXPECT_EQ(TileSetName, "MahJongg");
  EXPECT_TRUE(MahJonggPictures.TileSetLoaded);
  EXPECT_TRUE(Near(FaceSheet->Pixel(30, 30), ColourOf("TileSets\\MahJongg.KQG")));
  EXPECT_EQ(Geometry.FaceWidth, 41);
}

// ---------------------------------------------------------------------------
// Boards.

namespace {

// Board "Blue", 200 x 100: panels at (50, 10) and (70, 12); origin (100, 50);
// WonRect as L, T, W, H 10, 20, 100, 30; ButtonRects[1] as read 10, 20, 100, 30;
// buttons k = 2..5 at (k * 30, 80); ButtonStrip 0, 0, 8, 8.
std::map<int, std::string> BoardValues() {
  std::map<int, std::string> v = {
      {1, "50"},   {2, "10"},  {3, "70"},  {4, "12"},  {8, "100"}, {9, "50"},  {11, "1"},
      {12, "2"},   {13, "3"},  {14, "4"},  {15, "5"},  {16, "6"},  {17, "195"}, {18, "96"},
      {20, "0"},   {21, "0"},  {22, "200"}, {23, "100"}, {24, "128"}, {75, "10"}, {76, "20"},
      {77, "100"}, {78, "30"}, {114, "10"}, {115, "20"}, {116, "100"}, {117, "30"}, {150, "0"},
      {151, "0"},  {152, "8"}, {153, "8"}, {184, "1"}, {185, "-2"}, {186, "3"}};
  for (int i = 0; i <= 11; ++i) {
    v[26 + 4 * i] = std::to_string(i * 5);
    v[27 + 4 * i] = std::to_string(0);
    v[28 + 4 * i] = std::to_string(5);
    v[29 + 4 * i] = std::to_string(7);
  }
  for (int k = 2; k <= 5; ++k) {
    const int f = 114 + 4 * (k - 1);
    v[f] = std::to_string(k * 30);
    v[f + 1] = "80";
    v[f + 2] = std::to_string(k * 30 + 7);
    v[f + 3] = "87";
  }
  return v;
}

// The button sheet: 24 x 40, button k's normal look a flat colour per row of 8.
TColor32 ButtonColour(int k) {
  return Color32(static_cast<std::uint8_t>(40 * k), static_cast<std::uint8_t>(200 - 30 * k), 60);
}

// The three chains list the files in the order the loader must try them. The order is not simply
// the board's own files before the defaults: the default sheet for the language comes before
// BlueN.KQG.
const std::vector<std::string> TextSheetChain = {
    "Boards\\BlueN_0.KQB",     "Boards\\BlueN_0.KQG",     "Boards\\BlueN.KQB",  "Boards\\DefaultN_L0.KQB",
    "Boards\\DefaultN_L0.KQG", "Boards\\BlueN.KQG",       "Boards\\DefaultN.KQG", "Boards\\DefaultN.KQB"};
const std::vector<std::string> OverlayChain = {"Boards\\Blue_L0.KQG", "Boards\\Default_L0.KQG"};
const std::vector<std::string> ButtonChain = {"Boards\\BlueB_L0.KQG", "Boards\\BlueB_L0.KQB",
                                              "Boards\\DefaultB_L0.KQG", "Boards\\DefaultB_L0.KQB"};

// Writes only what belongs to one board. The text, overlay and button pictures come from
// WriteBoardPictures, and a load needs both.
void WriteBoard(const std::string& name, const std::map<int, std::string>& values) {
  Flat("Boards\\" + name + ".KQG", 200, 100);
  qt::WriteConfig("Boards\\" + name + ".crd", 187, values, qt::BoardLabelLines);
}

void WriteBoardPictures() {
  for (const auto& f : TextSheetChain) {
    Flat(f, 64, 16);
    // The text sheet is loaded with its mask, so each link of the chain needs one beside it or the
    // load throws.
    White(MaskFileName(f), 64, 16);
  }
  for (const auto& f : OverlayChain) Flat(f, 24, 8);
  for (const auto& f : ButtonChain)
    WritePicture(f, 24, 40, [](int, int y) { return ButtonColour(y / 8 + 1); });
  // Purple, the default board, uses the same language pictures.
  WriteBoard("Purple", BoardValues());
}

struct BoardTest : SetsTest {
  void SetUp() override {
    SetsTest::SetUp();
    WriteBoardPictures();
    WriteBoard("Blue", BoardValues());
    LoadTileSet("Test");
  }
  void LoadB(const std::string& name) {
    Graphix.OpenedFiles.clear();
    LoadBoard(name);
  }
};

}  // namespace

TEST_F(BoardTest, BoardLoadsValuesAddsTheTileSetAndDrawsOntoThePicture) {
  LoadB("Blue");
  EXPECT_EQ(BoardName, "Blue");
  const TGeometry& g = Geometry;
  // Board 100 plus the tile set's line 42 (5); 50 plus line 43 (-7).
  EXPECT_EQ(g.OriginX, 105);
  EXPECT_EQ(g.OriginY, 43);
  EXPECT_EQ(g.Panel1X, 50);
  EXPECT_EQ(g.Panel2Y, 12);
  EXPECT_EQ(g.PopupRect, (TRectU8{1, 2, 3, 4}));
  EXPECT_EQ(g.ClipRect, (TRect16{5, 6, 195, 96}));
  EXPECT_EQ(g.BoardArea, (TRect16{0, 0, 200, 100}));
  EXPECT_EQ(g.DimAlpha, 128);
  EXPECT_EQ(g.GlyphRects[11], (TRectU16{55, 0, 60, 7}));
  EXPECT_EQ(g.WonRect, (TRect16{10, 20, 110, 50}));
  EXPECT_EQ(g.ButtonRects[1], (TRect16{10, 20, 100, 30}));
  EXPECT_EQ(g.ButtonRects[5], (TRect16{150, 80, 157, 87}));
  EXPECT_EQ(g.ButtonStrip, (TStrip16{0, 0, 8, 8}));
  EXPECT_EQ(g.DigitSpacing, 1);
  EXPECT_EQ(g.SeparatorSpacing, -2);
  EXPECT_EQ(g.ColonSpacing, 3);
  // The tile-set fields stay.
  EXPECT_EQ(g.FaceWidth, 41);
  EXPECT_EQ(Graphix.OpenedFiles,
            (std::vector<std::string>{"Boards\\Blue.KQG", "Boards\\BlueN_0.KQB", "Boards\\BlueN_0a.KQB",
                                      "Boards\\Blue_L0.KQG", "Boards\\BlueB_L0.KQG"}));
  const TBitmap32& pic = *BoardPicture;
  // The overlay covers (0, 0)-(24, 8); the board picture shows elsewhere.
  EXPECT_TRUE(Near(pic.Pixel(3, 3), ColourOf("Boards\\Blue_L0.KQG")));
  EXPECT_TRUE(Near(pic.Pixel(30, 3), ColourOf("Boards\\Blue.KQG")));
  // Button k's normal look at its rectangle's top-left corner.
  for (int k = 2; k <= 5; ++k) EXPECT_TRUE(Near(pic.Pixel(k * 30 + 4, 84), ButtonColour(k))) << k;
  EXPECT_TRUE(Near(pic.Pixel(10 + 3, 20 + 3), ButtonColour(1)));
  EXPECT_TRUE(Near(pic.Pixel(10 + 9, 20 + 3), ColourOf("Boards\\Blue.KQG")));  // 8 wide only
  EXPECT_EQ(BoardTextSheet->DrawMode, dmBlend);
  EXPECT_EQ(ButtonSheet->DrawMode, dmOpaque);
}

TEST_F(BoardTest, PanelFurtherRightIsDrawnFirst) {
  // Body offset (-2, -3): panel 1 frame at (48, 7), panel 2 at (68, 9). At
  // (90, 20) both frames 0 overlap and frame 4 (opaque in its first 10
  // columns) covers neither; the panel drawn last shows its frame-0 pixel.
  struct Case {
    const char* p2x;
    int lastX, lastY;  // top-left of the frame drawn last
  };
  // The tops are 10 - 3 = 7 for panel 1 and 12 - 3 = 9 for panel 2. At 70 panel 2 is further right
  // and goes first, so panel 1 is on top; at 50 they are level and panel 2 is on top; at 30 panel
  // 1 goes first.
  const Case cases[] = {{"70", 48, 7}, {"50", 48, 9}, {"30", 28, 9}};
  for (const Case& c : cases) {
    auto v = BoardValues();
    v[3] = c.p2x;
    WriteBoard("Blue", v);
    LoadB("Blue");
    // The three cases give different colours at (80, 20): frame pixels (32, 13), (32, 11) and (52,
    // 11), that is (128, 130, 100), (128, 110, 100) and (208, 110, 100).
    const int x = 80, y = 20;
    EXPECT_EQ(BoardPicture->Pixel(x, y), BodyPixel(x - c.lastX, y - c.lastY)) << c.p2x;
    // Frame 4 over frame 0 at each panel's left edge.
    EXPECT_EQ(BoardPicture->Pixel(48 + 5, 7 + 12), Color32(250, 250, 0));
  }
}

TEST_F(BoardTest, LanguageConfigurationComesFirst) {
  auto v = BoardValues();
  // Differs from the 128 in Blue.crd, so DimAlpha tells which configuration was read.
  v[24] = "200";
  qt::WriteConfig("Boards\\Blue.cr1", 187, v, qt::BoardLabelLines);
  Language = 1;
  // The fixture writes overlay and button pictures for language 0 only, so language 1 needs files
  // of its own for the load to succeed.
  for (const auto& f : {"Boards\\DefaultN_L1.KQB", "Boards\\Default_L1.KQG", "Boards\\DefaultB_L1.KQB"})
    WritePicture(f, 24, 40, clWhite32);
  White("Boards\\DefaultN_L1a.KQB", 24, 40);
  LoadB("Blue");
  EXPECT_EQ(Geometry.DimAlpha, 200);
  EXPECT_EQ(BoardConfigName("Blue"), "Boards\\Blue.cr1");
  Language = 0;
  EXPECT_EQ(BoardConfigName("Blue"), "Boards\\Blue.crd");
  // Takes no name: it reads the configuration of the current board, Blue, in the language set at
  // that moment.
  LoadBoardConfig();
  EXPECT_EQ(Geometry.DimAlpha, 128);
  // LoadBoardConfig alone leaves the origin without the tile set's addition.
  EXPECT_EQ(Geometry.OriginX, 100);
}

TEST_F(BoardTest, EveryBoardPictureChainTakesTheFirstFileThatExists) {
  for (const auto* chain : {&TextSheetChain, &OverlayChain, &ButtonChain}) {
    // Puts all the chains back, since the walk over the previous chain removed each of its files.
    WriteBoardPictures();
    for (std::size_t i = 0; i < chain->size(); ++i) {
      SCOPED_TRACE((*chain)[i]);
      LoadB("Blue");
      EXPECT_TRUE(Opened((*chain)[i]));
      // The files before i are already gone and those after it still exist, so opening a later one
      // would mean the order was not kept.
      for (std::size_t j = i + 1; j < chain->size(); ++j) EXPECT_FALSE(Opened((*chain)[j])) << (*chain)[j];
      if (chain == &TextSheetChain) {
        EXPECT_TRUE(Opened(MaskFileName((*chain)[i])));
        EXPECT_TRUE(Near(BoardTextSheet->Pixel(5, 5), ColourOf((*chain)[i])));
      }
      // The last file stays until the loop is over, because each pass needs one link left to load.
      if (i + 1 < chain->size()) Remove((*chain)[i]);
    }
    // The last of a chain is taken untested: without it the load fails.
    Remove(chain->back());
    EXPECT_THROW(LoadB("Blue"), EFOpenError);
  }
}

TEST_F(BoardTest, ABoardWithoutPictureLoadsPurple) {
  LoadB("Missing");
  EXPECT_EQ(BoardName, "Purple");
  EXPECT_TRUE(Opened("Boards\\Purple.KQG"));
}

// Besides single values out of range, the cases test sums that overflow although both parts fit:
// left plus width for a rectangle, and the board's origin plus the tile set's offset.
TEST_F(BoardTest, BadBoardConfigurationsAreRefusedAndThePreviousBoardStays) {
  LoadB("Purple");
  const TGeometry before = Geometry;
  const TColor32 px = BoardPicture->Pixel(100, 50);
  struct Case {
    int line;
    std::string value;
    std::string inMessage;
  };
  const Case cases[] = {
      {14, "256", "line 14: 256 is outside 0..255"},          // PopupRect is bytes
      {1, "-1", "line 1"},                                     // panels are unsigned
      {28, "65535", "line 28: 0 + 65535 = 65535"},             // glyph 0 Right = 0 + 65535 fits ...
      {77, "32767", "line 77: 10 + 32767 = 32777 is outside"},  // WonRect Right = 10 + 32767
      {8, "32765", "TileSets\\Test.crd, line 42: 32765 + 5"},   // OriginX + the tile set's 5
      {186, "x", "line 186: \"x\" is not a number"},
      {186, "", "line 186: missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inMessage);
    auto v = BoardValues();
    int count = 187;
    if (c.value.empty()) count = c.line;
    else v[c.line] = c.value;
    // Glyph 0 normally has left 0, and 0 + 65535 still fits an unsigned 16-bit Right. Left 1 makes
    // the sum 65536, so the expected text is replaced below.
    if (c.line == 28) v[26] = "1";  // ... but 1 + 65535 does not
    qt::WriteConfig("Boards\\Blue.crd", count, v, qt::BoardLabelLines);
    try {
      LoadB("Blue");
      ADD_FAILURE() << "no error";
    } catch (const EDataError& e) {
      std::string want = c.inMessage;
      if (c.line == 28) want = "line 28: 1 + 65535 = 65536 is outside 0..65535";
      EXPECT_NE(std::string(e.what()).find(want), std::string::npos) << e.what();
      // For the origin, 32765 + 5 = 32770 passes 32767, and the message names the tile set's file,
      // where the added value stands, instead of the board's.
      if (c.line != 8) {
        EXPECT_NE(std::string(e.what()).find("Boards\\Blue.crd"), std::string::npos);
      }
    }
    EXPECT_EQ(BoardName, "Purple");
    EXPECT_EQ(Geometry.OriginX, before.OriginX);
    EXPECT_EQ(Geometry.DimAlpha, before.DimAlpha);
    EXPECT_EQ(Geometry.PopupRect, before.PopupRect);
    EXPECT_EQ(BoardPicture->Pixel(100, 50), px);
  }
}

// The fixture loads a tile set but no board, so nothing earlier can be kept: Purple is loaded and
// the error is still thrown.
TEST_F(BoardTest, AFirstBoardThatFailsLeavesPurple) {
  qt::WriteConfig("Boards\\Blue.crd", 100, BoardValues(), qt::BoardLabelLines);
  EXPECT_THROW(LoadB("Blue"), EDataError);
  EXPECT_EQ(BoardName, "Purple");
  EXPECT_TRUE(MahJonggPictures.BoardLoaded);
  EXPECT_TRUE(Near(BoardPicture->Pixel(100, 50), ColourOf("Boards\\Purple.KQG")));
}

TEST_F(BoardTest, LoadBoardImagesDrawsOverTheCurrentPicture) {
  LoadB("Blue");
  // One mark lies under the overlay and one where nothing is drawn. The first must be painted over
  // and the second must survive, which shows that the background picture is not read again.
  BoardPicture->SetPixel(3, 3, Color32(1, 2, 3));
  BoardPicture->SetPixel(100, 50, Color32(1, 2, 3));
  LoadBoardImages("Blue");
  EXPECT_TRUE(Near(BoardPicture->Pixel(3, 3), ColourOf("Boards\\Blue_L0.KQG")));
  EXPECT_EQ(BoardPicture->Pixel(100, 50), Color32(1, 2, 3));
}

TEST_F(BoardTest, AFailedBoardKeepsThePreviousOneFittedToTheCurrentTileSet) {
  LoadB("Blue");
  EXPECT_EQ(Geometry.OriginX, 105);
  auto v = TileSetValues();
  v[42] = "9";
  qt::WriteConfig("TileSets\\MahJongg.crd", 49, v, qt::TileSetLabelLines);
  LoadTileSet("MahJongg");
  // Red needs its background picture; without it the load would turn to Purple instead of failing
  // on the short configuration.
  Flat("Boards\\Red.KQG", 200, 100);
  qt::WriteConfig("Boards\\Red.crd", 30, BoardValues(), qt::BoardLabelLines);
  EXPECT_THROW(LoadB("Red"), EDataError);
  EXPECT_EQ(BoardName, "Blue");
  // The new offset must be added to the board's own 100, not to the 105 already fitted to the
  // previous tile set, which would give 114.
  EXPECT_EQ(Geometry.OriginX, 109);  // Blue's 100 plus MahJongg's 9
  EXPECT_TRUE(Near(BoardPicture->Pixel(100, 50), ColourOf("Boards\\Blue.KQG")));
}

TEST_F(BoardTest, AFailedLoadPutsTheNameOfTheBoardInPlaceBack) {
  LoadB("Blue");
  Flat("Boards\\Red.KQG", 200, 100);  // no configuration
  ClearReportedProblems();
  // The resume of a saved game names the new board before the load.
  BoardName = "Red";
  EXPECT_THROW(LoadB("Red"), EFOpenError);
  EXPECT_EQ(BoardName, "Blue");
  EXPECT_TRUE(ReportedProblems().empty()) << "Blue is loaded again, not Red: " << ReportedProblems().front();
  EXPECT_TRUE(Near(BoardPicture->Pixel(100, 50), ColourOf("Boards\\Blue.KQG")));
}

TEST_F(BoardTest, TheModelsLoaderHooksReachTheLoaders) {
  ResetMahJonggView();
  // Calls through view:: reach the real loaders once this has connected them, so the two names
  // checked below prove the connection.
  InstallPictureLoaders();
  view::LoadTileSet("MahJongg");
  view::LoadBoard("Blue");
  EXPECT_EQ(TileSetName, "MahJongg");
  EXPECT_EQ(BoardName, "Blue");
  ResetMahJonggView();
}

// The shipped data folder, when the build has made one with the default tile
// set and board: both load whole.
namespace {
// Returns false only when the data is absent, which makes the callers skip. A load error is
// recorded as a failure and still returns true, so damaged data fails the test and is not passed
// over.
bool LoadShippedDefaults() {
  const std::filesystem::path data = QUILLORY_DATA_DIR;
  if (!std::filesystem::exists(data / "TileSets" / "MahJongg.crd") ||
      !std::filesystem::exists(data / "Boards" / "Purple.KQG"))
    return false;
  const std::filesystem::path previous = std::filesystem::current_path();
  // The loaders use names relative to the current folder, so the data folder is made current for
  // the loads and the previous one is put back after the catch.
  std::filesystem::current_path(data);
  ResetGraphixState();
  ResetGeometry();
  ResetMahJonggState();
  ResetMahJonggPicturesState();
  Language = 0;
  try {
    LoadTileSet("MahJongg");
    LoadBoard("Purple");
  } catch (const EGameError& e) {
    ADD_FAILURE() << e.what();
  }
  std::filesystem::current_path(previous);
  return true;
}
}  // namespace

TEST(ShippedData, DefaultTileSetAndBoardLoad) {
  if (!LoadShippedDefaults()) GTEST_SKIP() << "no default tile set or board in the data folder";
  EXPECT_EQ(TileSetName, "MahJongg");
  EXPECT_EQ(BoardName, "Purple");
  // Stops here if a load failed, because the lines below dereference BoardPicture.
  ASSERT_TRUE(BoardPicture && FaceSheet && TileBodySheet);
  EXPECT_EQ(BoardPicture->Width(), 800);
  EXPECT_EQ(BoardPicture->Height(), 600);
  ResetGraphixState();
  ResetMahJonggPicturesState();
}

// The board area is read as a rectangle by the blended draws and as a size
// (Right x Bottom) by the snapshots; the two agree only with Left = Top = 0,
// which the shipped boards keep.
TEST(ShippedData, BoardAreaStartsAtTheOrigin) {
  if (!LoadShippedDefaults()) GTEST_SKIP() << "no default tile set or board in the data folder";
  const TRect16 a = Geometry.BoardArea;
  EXPECT_EQ(a.Left, 0) << a.Left << "," << a.Top << "," << a.Right << "," << a.Bottom;
  EXPECT_EQ(a.Top, 0);
  ResetGraphixState();
  ResetMahJonggPicturesState();
}
