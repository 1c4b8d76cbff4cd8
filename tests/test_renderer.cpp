// The board renderer on a small fixture: every sheet cell and frame has a
// colour of its own, so one pixel tells what was drawn there.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "game/GeometryRecord.h"
#include "game/RenderStateRecord.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "game/u_MahJonggPictures.h"
#include "menus/u_GlobalState.h"
#include "game/u_MahJonggView.h"
#include "platform/FileSys.h"
#include "platform/Random.h"
#include "render/u_Graphix.h"
#include "services/u_Encrypt.h"
#include "tests/TileFixture.h"

using namespace q;

namespace {

// Geometry of the fixture: faces 8 x 10, so a half-tile step of 4 x 5; each
// layer shifted 2 right and 2 up; bodies 11 x 13 starting one pixel up and
// left of the face; corner patches 6 x 6.
constexpr int FW = 8, FH = 10, OX = 20, OY = 30;

TColor32 CellColor(int r, int c) { return Color32(static_cast<std::uint8_t>(10 + c * 25), static_cast<std::uint8_t>(10 + r * 24), 77); }
TColor32 SymbolColor(int face) { return Color32(255, static_cast<std::uint8_t>(face * 5), 1); }
TColor32 BodyColor(int k) { return Color32(200, static_cast<std::uint8_t>(30 + k * 40), 10); }
TColor32 PatchColor(int k) { return Color32(5, 5, static_cast<std::uint8_t>(100 + k * 30)); }
TColor32 HoverColor(int k) { return k == 0 ? Color32(255, 255, 255) : Color32(0, 0, 0); }
TColor32 BoardColor(int x, int y) { return Color32(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 40); }

// The blend rule of our bitmaps: each channel D + Div255((S - D) * a) with a
// = Div255(S.A * master); the alpha D.A + Div255((255 - D.A) * a).
TColor32 Blend(TColor32 d, TColor32 s, int master) {
  const int a = Div255(AlphaOf(s) * master);
  auto ch = [&](int dc, int sc) { return static_cast<std::uint8_t>(dc + Div255((sc - dc) * a)); };
  return Color32(ch(RedOf(d), RedOf(s)), ch(GreenOf(d), GreenOf(s)), ch(BlueOf(d), BlueOf(s)),
                 static_cast<std::uint8_t>(AlphaOf(d) + Div255((255 - AlphaOf(d)) * a)));
}

TBitmapRef Sheet(int w, int h, TDrawMode mode, const std::function<TColor32(int, int)>& color) {
  auto b = std::make_unique<TBitmap32>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, color(x, y));
  b->DrawMode = mode;
  return b;
}

struct TFacePoint {
  int x, y;
};
TFacePoint FacePoint(int x, int y, int z) { return {OX + x * 4 + z * 2, OY + y * 5 - z * 2}; }

class Renderer : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMahJonggState();
    ResetGraphixState();
    ResetGlobalState();
    ResetGeometry();
    TGeometry& g = Geometry;
    g.FaceWidth = FW;
    g.FaceHeight = FH;
    g.StepX = 4;
    g.StepY = 5;
    g.LayerDX = 2;
    g.LayerDY = -2;
    g.OriginX = OX;
    g.OriginY = OY;
    g.BodyOffsetX = -1;
    g.BodyOffsetY = -1;
    g.BodyFrameWidth = 11;
    g.BodyFrameHeight = 13;
    g.CornerPatchWidth = 6;
    g.CornerPatchHeight = 6;
    g.UnavailableFacesY = 5 * FH;
    BoardPicture = Sheet(120, 100, dmOpaque, BoardColor);
    FaceSheet = Sheet(9 * FW, 10 * FH, dmOpaque, [](int x, int y) { return CellColor(y / FH, x / FW); });
    // A symbol is one pixel in the middle of its cell; the rest is clear.
    SymbolSheet = Sheet(9 * FW, 5 * FH, dmBlend, [](int x, int y) {
      const int face = (y / FH) * 9 + x / FW + 1;
      return (x % FW == 4 && y % FH == 5) ? SymbolColor(face) : TColor32{0};
    });
    TileBodySheet = Sheet(5 * 11, 13, dmBlend, [](int x, int) { return BodyColor(x / 11); });
    CornerPatchSheet = Sheet(4 * 6, 6, dmBlend, [](int x, int) { return PatchColor(x / 6); });
    HoverSheet = Sheet(2 * FW, FH, dmBlend, [](int x, int) { return HoverColor(x / FW); });
    scene.SetSize(120, 100);
    GameClock = 100000;
    SelectionState.HintTime = SelectionState.HoverChangeTime = 1;  // long ago
  }

  // A present tile with its flags; the layout bounds widen with it.
  void AddTile(int n, int x, int y, int z, int face, bool free = true, bool visible = true, bool openSide = true,
               bool hasPartner = true) {
    qt::PlaceTile(n, x, y, z);
    TTile& t = Tiles[n];
    t.Face = static_cast<std::int8_t>(face);
    t.MatchGroup = static_cast<std::int8_t>(face);
    t.Free = free;
    t.Visible = visible;
    t.Uncovered = visible;
    t.OpenSide = openSide;
    t.HasPartner = hasPartner;
  }

  // Removal as matching does it, with the pair as the last undo entry.
  void RemovePair(int a, int b, std::uint32_t removeStart) {
    qt::NegateTile(a);
    qt::NegateTile(b);
    ++UndoCount;
    UndoTileA[UndoCount] = static_cast<std::uint16_t>(a);
    UndoTileB[UndoCount] = static_cast<std::uint16_t>(b);
    RemoveStartTime = removeStart;
    SelectionState.RemoveDirA = -1;
    SelectionState.RemoveDirB = 1;
  }

  void Render() { RenderBoard(scene, 0, 0); }
  TColor32 At(int x, int y) const { return scene.Pixel(x, y); }

  TBitmap32 scene;
};

}  // namespace

TEST(RendererEffects, HintPulseAndHoverFadeFollowTheirCurves) {
  // |sin(e / 350)| * 255 rounded: sin(100/350) = 0.2817 -> 71.8 -> 72; at 550 ms
  // sin(1.5714) = 1.0000 -> 255; at 1100 ms sin(3.1429) = -0.0013 -> 0.3 -> 0.
  const std::pair<std::uint32_t, int> pulse[] = {{0, 0},     {100, 72}, {275, 180}, {550, 255},
                                                 {825, 180}, {1000, 72}, {1100, 0}, {1650, 255}};
  for (auto [e, a] : pulse) EXPECT_EQ(HintPulseAlpha(e), a) << e;
  // 0.75 * e rounded half to even (4.5 -> 4, 7.5 -> 8), at most 250.
  const std::pair<std::uint32_t, int> hover[] = {{0, 0},   {1, 1},   {2, 2},     {3, 2},      {4, 3},
                                                 {6, 4},   {10, 8},  {14, 10},   {100, 75},   {332, 249},
                                                 {333, 250}, {334, 250}, {100000, 250}, {4294967295u, 250}};
  for (auto [e, a] : hover) EXPECT_EQ(HoverFadeAlpha(e), a) << e;
  const std::tuple<std::uint32_t, int, int> slide[] = {{0, 1, 0},   {9, 1, 0},     {10, 1, 1},    {15, 1, 1},
                                                       {15, -1, -1}, {100, 1, 10}, {255, -1, -25}};
  for (auto [e, dir, s] : slide) EXPECT_EQ(RemovalSlide(e, static_cast<std::int16_t>(dir)), s) << e;
}

TEST_F(Renderer, WithoutABoardNothingIsDrawn) {
  // Before the start's loaders ran, or after the exit freed the pictures.
  BoardPicture.reset();
  TBitmap32 target(40, 40);
  target.Clear(0xFF123456u);
  RenderBoard(target, 0, 0);
  RenderBoardFixedFace(target, 0, 0, 4, 6);
  EXPECT_EQ(target.Pixel(20, 20), 0xFF123456u);
}

TEST_F(Renderer, FaceAndBodyLooks) {
  struct Case {
    const char* what;
    std::function<void()> set;
    int row, col;     // the FaceSheet cell seen at the face's corner
    int symbol;       // the face whose symbol is at its middle, 0 none
    int bodyFrame;    // the body frame seen below right of the face
  };
  // Face 12 is cell (1, 2) of the first block and (6, 2) of the second.
  auto& s = SelectionState;
  const Case cases[] = {
      {"plain", [] {}, 1, 2, 0, 4},
      {"selected", [&] { s.SelectedTile = 1; }, 9, 7, 12, 2},
      {"selected, partner warned", [&] { s.SelectedTile = 1; s.PartnerWarned = true; }, 9, 8, 12, 3},
      {"hint, effects off", [&] { s.HintTile = 1; EffectsOff = true; }, 9, 6, 12, 1},
      {"hint partner at its full pulse", [&] { s.HintPartner = 1; s.HintTime = GameClock - 550; }, 9, 6, 12, 1},
      {"hint at the start of its pulse", [&] { s.HintTile = 1; s.HintTime = GameClock; }, 4, 6, 12, 4},
      {"no partner, partners shown", [&] { Tiles[1].HasPartner = false; ShowPartners = true; }, 6, 2, 0, 4},
      {"no partner, hidden faces", [&] { Tiles[1].HasPartner = false; ShowPartners = true; HiddenFaces = true; }, 4, 6, 0, 4},
      {"not free, free tiles shown", [&] { Tiles[1].Free = false; ShowFreeTiles = true; }, 6, 2, 0, 4},
      {"hidden faces", [&] { HiddenFaces = true; }, 4, 6, 0, 4},
      {"hidden faces, free and shown", [&] { HiddenFaces = true; ShowFreeTiles = true; }, 4, 7, 0, 4},
      {"hidden faces, partner and shown", [&] { HiddenFaces = true; ShowPartners = true; }, 4, 7, 0, 4},
      {"hidden faces, selected", [&] { HiddenFaces = true; s.SelectedTile = 1; }, 9, 7, 12, 2},
      {"selected wins over no partner", [&] { s.SelectedTile = 1; Tiles[1].HasPartner = false; ShowPartners = true; }, 9, 7, 12, 2},
      {"unavailable wins over hint", [&] { s.HintTile = 1; EffectsOff = true; Tiles[1].Free = false; ShowFreeTiles = true; }, 6, 2, 0, 1},
      {"selected and hint: hint body, selected face", [&] { s.SelectedTile = 1; s.HintTile = 1; EffectsOff = true; }, 9, 7, 12, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    AddTile(1, 10, 6, 0, 12);
    c.set();
    Render();
    const auto p = FacePoint(10, 6, 0);
    EXPECT_EQ(At(p.x + 1, p.y + 1), CellColor(c.row, c.col)) << c.what;
    EXPECT_EQ(At(p.x + 4, p.y + 5), c.symbol ? SymbolColor(c.symbol) : CellColor(c.row, c.col)) << c.what;
    EXPECT_EQ(At(p.x + FW, p.y + FH), BodyColor(c.bodyFrame)) << c.what;
    EXPECT_EQ(At(p.x - 1, p.y - 1), BodyColor(c.bodyFrame)) << c.what;
  }
}

TEST_F(Renderer, HintPulseBlendsBodyAndFace) {
  AddTile(1, 10, 6, 0, 12);
  SelectionState.HintTile = 1;
  SelectionState.HintTime = GameClock - 100;  // alpha 72
  Render();
  const auto p = FacePoint(10, 6, 0);
  EXPECT_EQ(At(p.x + 1, p.y + 1), Blend(CellColor(4, 6), CellColor(9, 6), 72));
  EXPECT_EQ(At(p.x + FW, p.y + FH), Blend(BodyColor(4), BodyColor(1), 72));
}

TEST_F(Renderer, CoveredTileGetsItsBodyButNoFace) {
  AddTile(1, 10, 6, 0, 12, /*free*/ false, /*visible*/ false, /*openSide*/ true);
  AddTile(2, 20, 6, 0, 13, false, false, /*openSide*/ false);
  Render();
  const auto p = FacePoint(10, 6, 0);
  EXPECT_EQ(At(p.x + 1, p.y + 1), BodyColor(4));
  const auto q2 = FacePoint(20, 6, 0);
  EXPECT_EQ(At(q2.x + 1, q2.y + 1), BoardColor(q2.x + 1, q2.y + 1)) << "no open side: no body either";
}

TEST_F(Renderer, CornerPatchWhereATileBeginsHalfARowLowerOnTheRight) {
  // Tile 1 at (4, 2), tile 2 at (6, 3). The patch of tile 1 sits at
  // (FX + 4, FY + 10) = (40, 50), 6 x 6: over tile 2's body, under its face.
  AddTile(1, 4, 2, 0, 12);
  AddTile(2, 6, 3, 0, 13);
  Render();
  EXPECT_EQ(At(41, 52), PatchColor(0));
  EXPECT_EQ(At(44, 55), PatchColor(0)) << "over the body of tile 2";
  EXPECT_EQ(At(45, 52), CellColor(1, 3)) << "under the face of tile 2 (face 13)";
  // The selected tile's patch shows its look.
  SelectionState.SelectedTile = 1;
  Render();
  EXPECT_EQ(At(41, 52), PatchColor(2));
  // A tile beginning directly below: no patch.
  SetUp();
  AddTile(1, 4, 2, 0, 12);
  AddTile(2, 6, 3, 0, 13);
  AddTile(3, 4, 4, 0, 14);
  Render();
  EXPECT_EQ(At(44, 55), BodyColor(4));
}

TEST_F(Renderer, RemovalFadeAndSlide) {
  struct Case {
    std::uint32_t e;
    int slideA, slideB;
    bool drawn;
  };
  const Case cases[] = {{0, 0, 0, true},      {9, 0, 0, true},     {10, -1, 1, true},
                        {15, -1, 1, true},    {100, -10, 10, true}, {255, -25, 25, true},
                        {256, 99, 99, false}};
  for (const auto& c : cases) {
    SetUp();
    AddTile(1, 6, 6, 0, 12);
    AddTile(2, 14, 6, 0, 12);
    RemovePair(1, 2, 5000);
    GameClock = 5000 + c.e;
    RenderState.SlideOffset[0] = RenderState.SlideOffset[1] = 99;
    Render();
    EXPECT_EQ(RenderState.SlideOffset[0], c.slideA) << c.e;
    EXPECT_EQ(RenderState.SlideOffset[1], c.slideB) << c.e;
    EXPECT_EQ(RenderState.RemoveAnimRunning, c.drawn) << c.e;
    const auto p = FacePoint(14, 6, 0);
    const int x = p.x + 2 + (c.drawn ? c.slideB : 0), y = p.y + 2;
    const int alpha = 255 - static_cast<int>(c.e);
    const TColor32 expected =
        c.drawn ? Blend(Blend(BoardColor(x, y), BodyColor(0), alpha), CellColor(1, 2), alpha) : BoardColor(x, y);
    EXPECT_EQ(At(x, y), expected) << c.e;
  }
}

TEST_F(Renderer, RemovalFadeRules) {
  AddTile(1, 10, 6, 0, 12);
  AddTile(2, 20, 6, 0, 12);
  AddTile(3, 10, 12, 0, 15);
  AddTile(4, 20, 12, 0, 15);
  RemovePair(3, 4, 1);  // an older pair: never drawn
  RemovePair(1, 2, GameClock - 100);
  EffectsReduced = true;
  Render();
  EXPECT_EQ(RenderState.SlideOffset[0], 0) << "reduced effects fade in place";
  const auto old = FacePoint(10, 12, 0);
  EXPECT_EQ(At(old.x + 1, old.y + 1), BoardColor(old.x + 1, old.y + 1));
  // Hidden faces: the fading pair still shows its real face.
  HiddenFaces = true;
  Render();
  const auto p = FacePoint(10, 6, 0);
  EXPECT_EQ(At(p.x + 1, p.y + 1), Blend(Blend(BoardColor(p.x + 1, p.y + 1), BodyColor(0), 155), CellColor(1, 2), 155));
  // No undo entry (just after a deal): nothing removed is drawn.
  UndoCount = 0;
  RenderState.RemoveAnimRunning = false;
  Render();
  EXPECT_EQ(At(p.x + 1, p.y + 1), BoardColor(p.x + 1, p.y + 1));
  EXPECT_FALSE(RenderState.RemoveAnimRunning);
}

TEST_F(Renderer, HoverOverlayFadesInAndOut) {
  AddTile(1, 10, 6, 0, 12);
  AddTile(2, 20, 6, 0, 13, /*free*/ false);
  HoverHighlight = true;
  auto& s = SelectionState;
  s.HoverTile = 1;
  s.PrevHoverTile = 2;
  const auto p1 = FacePoint(10, 6, 0), p2 = FacePoint(20, 6, 0);
  struct Case {
    std::uint32_t e;
    int alphaNew;
    bool prevCleared;
  };
  for (const Case c : {Case{100, 75, false}, Case{332, 249, false}, Case{333, 250, true}}) {
    s.PrevHoverTile = 2;
    s.HoverChangeTime = GameClock - c.e;
    Render();
    EXPECT_EQ(At(p1.x + 1, p1.y + 1), Blend(CellColor(1, 2), HoverColor(0), c.alphaNew)) << c.e;
    // The previous tile is not free: its overlay is frame 1.
    EXPECT_EQ(At(p2.x + 1, p2.y + 1), Blend(CellColor(1, 3), HoverColor(1), 250 - c.alphaNew)) << c.e;
    EXPECT_EQ(s.PrevHoverTile, c.prevCleared ? 0u : 2u) << c.e;
  }
  // A free tile without a free partner under the partner aid shows frame 1 too.
  ShowPartners = true;
  FreeCount(12) = 1;
  s.HoverChangeTime = GameClock - 1000;
  Render();
  EXPECT_EQ(At(p1.x + 1, p1.y + 1), Blend(CellColor(1, 2), HoverColor(1), 250));
  // Reduced effects: full overlay at once, the previous tile neither drawn nor cleared.
  ShowPartners = false;
  EffectsReduced = true;
  s.PrevHoverTile = 2;
  s.HoverChangeTime = GameClock;
  Render();
  EXPECT_EQ(At(p1.x + 1, p1.y + 1), HoverColor(0));
  EXPECT_EQ(At(p2.x + 1, p2.y + 1), CellColor(1, 3));
  EXPECT_EQ(s.PrevHoverTile, 2u);
  // Highlight off: nothing, and the previous tile is left alone.
  EffectsReduced = false;
  HoverHighlight = false;
  s.HoverChangeTime = GameClock - 1000;
  Render();
  EXPECT_EQ(At(p1.x + 1, p1.y + 1), CellColor(1, 2));
  EXPECT_EQ(s.PrevHoverTile, 2u);
}

TEST_F(Renderer, AnyRectangleMatchesTheWholeScene) {
  // Three layers, a fading pair, a hint, a selection, a hover fade and a corner patch.
  AddTile(1, 4, 2, 0, 12);
  AddTile(2, 6, 3, 0, 13);
  AddTile(3, 8, 2, 0, 14);
  AddTile(4, 5, 2, 1, 15);
  AddTile(5, 7, 3, 2, 16);
  AddTile(6, 12, 8, 0, 17);
  AddTile(7, 14, 8, 0, 17);
  AddTile(8, 16, 12, 0, 20, false);
  AddTile(9, 20, 14, 0, 21, false, /*visible*/ false);
  RemovePair(6, 7, GameClock - 120);
  SelectionState.SelectedTile = 3;
  SelectionState.HintTile = 5;
  SelectionState.HintTime = GameClock - 300;
  HoverHighlight = true;
  SelectionState.HoverTile = 8;
  SelectionState.PrevHoverTile = 2;
  SelectionState.HoverChangeTime = GameClock - 40;
  Render();
  const TBitmap32 whole = scene;
  const TRectI rects[] = {{0, 0, 120, 100}, {30, 40, 45, 60}, {1, 2, 66, 15},  {-5, -7, 30, 20},
                          {100, 80, 130, 110}, {56, 60, 57, 61}, {38, 44, 80, 75},
                          {40, 53, 46, 56}};  // the lower part of a corner patch alone
  for (const auto& r : rects) {
    TBitmap32 part(r.Width(), r.Height());
    part.Clear(0xFF123456u);
    RenderBoard(part, static_cast<std::int16_t>(-r.Left), static_cast<std::int16_t>(-r.Top));
    for (int y = std::max(0, r.Top); y < std::min(100, r.Bottom); ++y)
      for (int x = std::max(0, r.Left); x < std::min(120, r.Right); ++x)
        ASSERT_EQ(part.Pixel(x - r.Left, y - r.Top), whole.Pixel(x, y))
            << "rect " << r.Left << "," << r.Top << " at " << x << "," << y;
  }
}

TEST_F(Renderer, SmallTargetStillKeepsTheBooks) {
  AddTile(1, 10, 6, 0, 12);
  AddTile(2, 20, 6, 0, 12);
  AddTile(3, 4, 14, 0, 13);
  RemovePair(1, 2, GameClock - 50);
  HoverHighlight = true;
  SelectionState.PrevHoverTile = 3;
  SelectionState.HoverChangeTime = GameClock - 1000;
  TBitmap32 corner(1, 1);
  RenderBoard(corner, -119, -99);
  EXPECT_EQ(RenderState.SlideOffset[0], -5);
  EXPECT_EQ(RenderState.SlideOffset[1], 5);
  EXPECT_TRUE(RenderState.RemoveAnimRunning);
  EXPECT_EQ(SelectionState.PrevHoverTile, 0u);
}

TEST_F(Renderer, FixedFaceBoardShowsOneCellEverywhere) {
  AddTile(1, 10, 6, 0, 12);
  AddTile(2, 20, 6, 0, 12);
  AddTile(3, 4, 2, 0, 13);
  AddTile(4, 6, 3, 0, 14, false, /*visible*/ false);
  RemovePair(1, 2, GameClock - 50);
  SelectionState.SelectedTile = 3;
  SelectionState.HintTile = 4;
  HoverHighlight = true;
  SelectionState.HoverTile = 3;
  RenderState.SlideOffset[0] = 7;
  RenderBoardFixedFace(scene, 0, 0, 6, 4);
  const auto p1 = FacePoint(10, 6, 0), p3 = FacePoint(4, 2, 0);
  EXPECT_EQ(At(p1.x + 1, p1.y + 1), BoardColor(p1.x + 1, p1.y + 1)) << "no removed tile";
  EXPECT_EQ(At(p3.x + 1, p3.y + 1), CellColor(4, 6)) << "the selected tile looks like the others";
  EXPECT_EQ(At(p3.x + 4, p3.y + 5), CellColor(4, 6)) << "no symbol";
  EXPECT_EQ(At(p3.x - 1, p3.y - 1), BodyColor(4));
  EXPECT_EQ(At(41, 52), PatchColor(0)) << "the patch is frame 0";
  EXPECT_EQ(RenderState.SlideOffset[0], 7) << "writes nothing";
  EXPECT_FALSE(RenderState.RemoveAnimRunning);
}

TEST_F(Renderer, SheetsKeepTheirDrawModes) {
  AddTile(1, 10, 6, 0, 12);
  AddTile(2, 20, 6, 0, 12);
  AddTile(3, 4, 2, 0, 13);
  AddTile(4, 6, 3, 0, 14);
  RemovePair(1, 2, GameClock - 50);
  SelectionState.HintTile = 3;
  SelectionState.HintTime = GameClock - 200;
  HoverHighlight = true;
  SelectionState.HoverTile = 4;
  SelectionState.HoverChangeTime = GameClock - 10;
  Render();
  for (const TBitmapRef* b : {&FaceSheet, &BoardPicture})
    EXPECT_EQ((*b)->DrawMode, dmOpaque);
  for (const TBitmapRef* b : {&TileBodySheet, &SymbolSheet, &CornerPatchSheet, &HoverSheet})
    EXPECT_EQ((*b)->DrawMode, dmBlend);
  for (const TBitmapRef* b : {&FaceSheet, &TileBodySheet, &SymbolSheet, &CornerPatchSheet})
    EXPECT_EQ((*b)->MasterAlpha, 255);
}

TEST_F(Renderer, ADealAsksForTheWholeStatusDisplay) {
  // The deal asks through the model's hook; with the renderer's hooks in
  // place every status cache differs from its value afterwards.
  ResetMahJonggView();
  InstallRendererHooks();
  AddTile(1, 4, 2, 0, 1);
  AddTile(2, 8, 2, 0, 1);
  RandSeed = 5;
  DealTiles();
  EXPECT_EQ(RenderState.CachedMoves, MovesAvailable + 1);
  EXPECT_EQ(RenderState.CachedTilesLeft, TilesLeft + 1);
  EXPECT_EQ(RenderState.CachedTimeBar, 255);
  ResetMahJonggView();
}

// ---- Small targets against the whole scene --------------------------------
// A redraw renders only a rectangle of the scene; it must give exactly the
// pixels of a whole-scene render there, and leave the books (the slides of the
// fading pair, RemoveAnimRunning, the cleared previous hover tile) as a
// whole-scene render leaves them, whichever tiles the rectangle meets.

namespace {

// The books a render may write.
struct TBooks {
  std::int16_t slideA, slideB;
  bool running;
  std::uint32_t prevHover;
  bool operator==(const TBooks&) const = default;
};
TBooks BooksNow() {
  return {RenderState.SlideOffset[0], RenderState.SlideOffset[1], RenderState.RemoveAnimRunning,
          SelectionState.PrevHoverTile};
}
void SetBooks(const TBooks& b) {
  RenderState.SlideOffset[0] = b.slideA;
  RenderState.SlideOffset[1] = b.slideB;
  RenderState.RemoveAnimRunning = b.running;
  SelectionState.PrevHoverTile = b.prevHover;
}
std::string Describe(const TBooks& b) {
  return "slides " + std::to_string(b.slideA) + "/" + std::to_string(b.slideB) + ", running " +
         std::to_string(b.running) + ", previous hover " + std::to_string(b.prevHover);
}

// Renders the rectangle r (scene coordinates) into a bitmap of its own,
// starting from the books `before`, and compares pixels and books with the
// whole-scene render `whole` and its books `after`. Empty when they agree.
std::string CompareRect(const TRectI& r, const TBitmap32& whole, const TBooks& before, const TBooks& after) {
  SetBooks(before);
  TBitmap32 part(r.Width(), r.Height());
  part.Clear(0xFF123456u);
  RenderBoard(part, static_cast<std::int16_t>(-r.Left), static_cast<std::int16_t>(-r.Top));
  const std::string where = "rect (" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ") " +
                            std::to_string(r.Width()) + " x " + std::to_string(r.Height());
  if (!(BooksNow() == after)) return where + ": books " + Describe(BooksNow()) + ", whole render " + Describe(after);
  for (int y = std::max(0, r.Top); y < std::min(whole.Height(), r.Bottom); ++y)
    for (int x = std::max(0, r.Left); x < std::min(whole.Width(), r.Right); ++x)
      if (part.Pixel(x - r.Left, y - r.Top) != whole.Pixel(x, y))
        return where + ": pixel " + std::to_string(x) + ", " + std::to_string(y) + " differs";
  return {};
}

// Rectangles around tile n's face point: its body, its face, its corner
// patch, its body slid the farthest either way, single pixels on and just
// outside its edges.
std::vector<TRectI> TargetsAroundTile(int n) {
  const TGeometry& g = Geometry;
  const TTile& t = Tiles[n];
  const int fx = g.OriginX + t.X * g.StepX + t.Layer * g.LayerDX;
  const int fy = g.OriginY + t.Y * g.StepY + t.Layer * g.LayerDY;
  const int bx = fx + g.BodyOffsetX, by = fy + g.BodyOffsetY;
  const int px = fx + g.StepX, py = fy + 2 * g.StepY;
  const auto rect = [](int l, int t2, int w, int h) { return TRectI{l, t2, l + w, t2 + h}; };
  return {rect(bx, by, g.BodyFrameWidth, g.BodyFrameHeight),
          rect(fx, fy, g.FaceWidth, g.FaceHeight),
          rect(px, py, g.CornerPatchWidth, g.CornerPatchHeight),
          rect(bx - 25, by, g.BodyFrameWidth, g.BodyFrameHeight),
          rect(bx + 25, by, g.BodyFrameWidth, g.BodyFrameHeight),
          rect(fx, fy, 1, 1),
          rect(bx - 1, by - 1, 1, 1),
          rect(bx, by, 1, 1),
          rect(bx + g.BodyFrameWidth - 1, by + g.BodyFrameHeight - 1, 1, 1),
          rect(bx + g.BodyFrameWidth, by + g.BodyFrameHeight, 1, 1),
          rect(px + g.CornerPatchWidth - 1, py + g.CornerPatchHeight - 1, 1, 1)};
}

}  // namespace

// The fixture's board in odd geometries: steps running backwards or standing
// still, bodies and patches reaching far beyond the face, layers shifted
// every way. Every pixel of the scene is met by one of the small targets.
TEST_F(Renderer, EverySmallTargetMatchesTheWholeSceneInOddGeometries) {
  struct Case {
    const char* what;
    std::function<void(TGeometry&)> set;
  };
  const Case cases[] = {
      {"the fixture", [](TGeometry&) {}},
      {"bodies far down and right", [](TGeometry& g) { g.BodyOffsetX = 5; g.BodyOffsetY = 4; }},
      {"bodies far up and left", [](TGeometry& g) { g.BodyOffsetX = -7; g.BodyOffsetY = -6; }},
      {"large corner patches", [](TGeometry& g) { g.CornerPatchWidth = 14; g.CornerPatchHeight = 12; }},
      {"layers shifted left and down", [](TGeometry& g) { g.LayerDX = -3; g.LayerDY = 4; }},
      {"columns running right to left", [](TGeometry& g) { g.StepX = -4; g.OriginX = 100; }},
      {"rows running upwards", [](TGeometry& g) { g.StepY = -3; g.OriginY = 90; }},
      {"no column step", [](TGeometry& g) { g.StepX = 0; g.OriginX = 50; }},
      {"no row step", [](TGeometry& g) { g.StepY = 0; }},
      {"board far off to the left", [](TGeometry& g) { g.OriginX = -30; }},
  };
  for (const auto& c : cases)
    for (const bool fading : {true, false}) {
      SetUp();
      c.set(Geometry);
      AddTile(1, 4, 2, 0, 12);
      AddTile(2, 6, 3, 0, 13);
      AddTile(3, 8, 2, 0, 14);
      AddTile(4, 5, 2, 1, 15);
      AddTile(5, 7, 3, 2, 16);
      AddTile(6, 12, 8, 0, 17);
      AddTile(7, 14, 8, 0, 17);
      AddTile(8, 16, 12, 0, 20, false);
      AddTile(9, 20, 14, 0, 21, false, /*visible*/ false);
      AddTile(10, 2, 10, 1, 22);
      RemovePair(6, 7, GameClock - 120);  // slides -12 and +12
      if (!fading) RemoveStartTime = GameClock - 256;
      SelectionState.SelectedTile = 3;
      SelectionState.HintTile = 5;
      SelectionState.HintTime = GameClock - 300;
      HoverHighlight = true;
      SelectionState.HoverTile = 8;
      SelectionState.HoverChangeTime = GameClock - 1000;  // the previous overlay at alpha 0
      const TBooks before{99, 99, false, 10};
      SetBooks(before);
      Render();
      const TBitmap32 whole = scene;
      const TBooks after = BooksNow();
      ASSERT_EQ(after, (fading ? TBooks{-12, 12, true, 0} : TBooks{99, 99, false, 0})) << c.what;
      int failures = 0;
      for (int y = -2; y < 102 && failures < 5; y += 2)
        for (int x = -3; x < 123 && failures < 5; x += 3) {
          const std::string d = CompareRect({x, y, x + 3, y + 2}, whole, before, after);
          if (!d.empty()) {
            ADD_FAILURE() << c.what << (fading ? ", fading: " : ": ") << d;
            ++failures;
          }
        }
    }
}

namespace {

// A dealt shipped layout with the default look, a removal fade under way
// (slides of -20 and +20), a selection, a hint pulse, a hover overlay and the
// previous hover overlay at alpha 0.
class RealBoardTargets : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(QUILLORY_DATA_DIR);
    ScrambleKey = BuildScrambleKey;
    ResetMahJonggState();
    ResetGraphixState();
    ResetMahJonggPicturesState();
    ResetGlobalState();
    ResetGeometry();
    InitGameDefaults();
    ApplyGameMode();
  }
  void TearDown() override {
    ResetGraphixState();
    ResetMahJonggPicturesState();
    std::filesystem::current_path(previous_);
  }

  // "Traditional", or the shipped layout with all 452 positions.
  static std::string LayoutOf(const std::string& which) {
    if (which != "452") return which;
    for (const auto& f : FindFiles("LAYOUTS\\*.lyb")) {
      const std::string name = f.substr(0, f.size() - 4);
      if (ReadLayoutFile(name).Positions.size() == 452) return name;
    }
    return {};
  }

  void Deal(const std::string& layout) {
    LoadLayout(layout);
    LoadTileSet("MahJongg");
    LoadBoard("Purple");
    RandSeed = 4711;
    GameClock = 5000;
    NewGame();
    InitGraphics();
    GameClock = 100000;
  }

  // Free tiles: the one on the highest layer slides left, the rightmost on
  // layer 0 right; the rest of the effects go to other tiles.
  void SetTheScene() {
    std::uint16_t a = 0, b = 0;
    for (int i = 1; i <= TileCount; ++i) {
      const TTile& t = Tiles[i];
      if (!t.Free) continue;
      if (a == 0 || t.Layer > Tiles[a].Layer) a = static_cast<std::uint16_t>(i);
      if (t.Layer == 0 && (b == 0 || t.X > Tiles[b].X)) b = static_cast<std::uint16_t>(i);
    }
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    ASSERT_NE(a, b);
    qt::NegateTile(a);
    qt::NegateTile(b);
    ++UndoCount;
    UndoTileA[UndoCount] = a;
    UndoTileB[UndoCount] = b;
    RemoveStartTime = GameClock - 200;
    SelectionState.RemoveDirA = -1;
    SelectionState.RemoveDirB = 1;
    RecomputeBoard(false);
    std::vector<std::uint16_t> visible;
    for (int i = 1; i <= TileCount; ++i)
      if (Tiles[i].Face > 0 && Tiles[i].Visible) visible.push_back(static_cast<std::uint16_t>(i));
    ASSERT_GE(visible.size(), 5u);
    auto& s = SelectionState;
    s.SelectedTile = visible[0];
    s.HintTile = visible[1];
    s.HintPartner = visible[2];
    s.HintTime = GameClock - 300;
    HoverHighlight = true;
    s.HoverTile = visible[3];
    prevHover_ = visible[visible.size() / 2];
    s.HoverChangeTime = GameClock - 1000;
  }

  std::filesystem::path previous_;
  std::uint32_t prevHover_ = 0;
};

}  // namespace

TEST_P(RealBoardTargets, EveryTileRectangleMatchesTheWholeScene) {
  const std::string layout = LayoutOf(GetParam());
  ASSERT_FALSE(layout.empty()) << "no shipped layout with 452 positions";
  ASSERT_NO_THROW(Deal(layout));
  ASSERT_EQ(TileCount, std::string(GetParam()) == "452" ? 452 : 144);
  SetTheScene();
  const TBooks before{99, 99, false, prevHover_};
  SetBooks(before);
  RenderBoard(SceneBitmap, 0, 0);
  const TBitmap32 whole = SceneBitmap;
  const TBooks after = BooksNow();
  ASSERT_EQ(after, (TBooks{-20, 20, true, 0})) << Describe(after);
  int failures = 0, compared = 0;
  for (int n = 1; n <= TileCount && failures < 5; ++n)
    for (const TRectI& r : TargetsAroundTile(n)) {
      const std::string d = CompareRect(r, whole, before, after);
      ++compared;
      if (!d.empty() && failures++ < 5) ADD_FAILURE() << "tile " << n << ": " << d;
    }
  EXPECT_EQ(compared, 11 * TileCount);
  // Rectangles of every size anywhere, some reaching past the scene's edges.
  std::mt19937 gen(17);
  std::uniform_int_distribution<int> pos(-40, 820), size(1, 90);
  for (int k = 0; k < 300 && failures < 5; ++k) {
    const int l = pos(gen), t = pos(gen) * 3 / 4, w = size(gen), h = size(gen);
    const std::string d = CompareRect({l, t, l + w, t + h}, whole, before, after);
    if (!d.empty() && failures++ < 5) ADD_FAILURE() << d;
  }
  // Without a fade or a hover change under way the books stay as they are.
  UndoCount = 0;
  SelectionState.HoverChangeTime = GameClock - 100;
  const TBooks still{99, 99, false, prevHover_};
  SetBooks(still);
  RenderBoard(SceneBitmap, 0, 0);
  const TBitmap32 quiet = SceneBitmap;
  ASSERT_EQ(BooksNow(), still);
  for (int n = 1; n <= TileCount && failures < 5; n += 7)
    for (const TRectI& r : TargetsAroundTile(n)) {
      const std::string d = CompareRect(r, quiet, still, still);
      if (!d.empty() && failures++ < 5) ADD_FAILURE() << "quiet, tile " << n << ": " << d;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, RealBoardTargets, ::testing::Values("Traditional", "452"));
