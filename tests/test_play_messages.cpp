// The pause and game-over screens, their pulsing messages, the banner and the
// speed-bonus popup.
#include <filesystem>

#include "game/u_MahJonggPictures.h"
#include "services/u_Encrypt.h"
#include "tests/test_play_support.h"

namespace {

using namespace qt;

TColor32 Over(TColor32 d, TColor32 s, int m) {
  auto ch = [&](int dc, int sc) { return static_cast<std::uint8_t>(dc + Div255((sc - dc) * m)); };
  return Color32(ch(RedOf(d), RedOf(s)), ch(GreenOf(d), GreenOf(s)), ch(BlueOf(d), BlueOf(s)),
                 static_cast<std::uint8_t>(AlphaOf(d) + Div255((255 - AlphaOf(d)) * m)));
}

constexpr TColor32 Yellow = 0xFFFFFF00u;

class Messages : public PlayScreen {
 protected:
  void SetUp() override {
    PlayScreen::SetUp();
    FiveTiles();
  }
  static TBitmap32 FaceDown() {
    TBitmap32 b(SceneW, SceneH);
    RenderBoardFixedFace(b, 0, 0, 6, 4);
    return b;
  }
};

TEST_F(Messages, PulseTable) {
  const struct {
    std::uint32_t t;
    int alpha;
  } table[] = {{0, 0}, {275, 122}, {550, 215}, {864, 255}, {1728, 0}, {1000, 247}};
  for (const auto& row : table) EXPECT_EQ(MessagePulseAlpha(row.t), row.alpha) << row.t;
}

TEST_F(Messages, PausedBoardBannerPairCentred) {
  DrawPausedBoard();
  // The play area face down (tile 1's face shows the blank cell).
  EXPECT_EQ(At(23, 34), CellColor(4, 6));
  EXPECT_TRUE(OnlyInside({{15, 5, 150, 115}}));
  // TextRect1 (20 x 6) and TextRect2 (11 x 9): 31 wide, x = 129 div 2 = 64;
  // A at y = 114 div 2 = 57, B at x 84, y = 111 div 2 = 55.
  EXPECT_EQ(At(64, 57), TextColor(1));
  EXPECT_EQ(At(83, 62), TextColor(1));
  EXPECT_NE(At(63, 57), TextColor(1));
  EXPECT_NE(At(64, 56), TextColor(1));
  EXPECT_EQ(At(84, 55), TextColor(2));
  EXPECT_EQ(At(94, 63), TextColor(2));
  EXPECT_NE(At(95, 63), TextColor(2));
  EXPECT_NE(At(84, 54), TextColor(2));
  // No pause message with effects on: it pulses in the frames.
  EXPECT_NE(At(72, 76), TextColor(3));
}

TEST_F(Messages, PausedBoardEffectsOffShowsThePauseMessageOnce) {
  EffectsOff = true;
  DrawPausedBoard();
  // PauseRect 15 x 4: x = 145 div 2 = 72, y = 116 div 2 + 2 * 9 = 76.
  EXPECT_EQ(At(72, 76), TextColor(3));
  EXPECT_EQ(At(86, 79), TextColor(3));
  EXPECT_NE(At(71, 76), TextColor(3));
  EXPECT_NE(At(72, 75), TextColor(3));
  EXPECT_EQ(BoardTextSheet->MasterAlpha, 255);
}

TEST_F(Messages, PausedBoardWithTheMenuOpenIsOnlyDimmed) {
  MenuOpen = true;
  DrawPausedBoard();
  const TBitmap32 down = FaceDown();
  for (auto [x, y] : {std::pair{23, 34}, {64, 57}, {84, 55}, {100, 100}})
    EXPECT_EQ(At(x, y), Over(down.Pixel(x, y), BoardColor(x, y), 150)) << x << "," << y;
  EXPECT_EQ(BoardPicture->MasterAlpha, 255);
  EXPECT_EQ(BoardPicture->DrawMode, dmOpaque);
}

TEST_F(Messages, PauseMessagePulses) {
  PauseStartTime = 50000;
  const TBitmap32 down = FaceDown();
  for (std::uint32_t t : {0u, 275u, 550u, 864u, 1728u}) {
    SCOPED_TRACE(t);
    SceneBitmap.Clear(Sentinel);
    GameClock = PauseStartTime + t;
    DrawPauseMessage();
    EXPECT_TRUE(OnlyInside({{72, 76, 87, 80}}));
    EXPECT_EQ(At(72, 76), Over(down.Pixel(72, 76), TextColor(3), MessagePulseAlpha(t)));
    EXPECT_EQ(At(86, 79), Over(down.Pixel(86, 79), TextColor(3), MessagePulseAlpha(t)));
    EXPECT_EQ(BoardTextSheet->MasterAlpha, 255);
  }
}

TEST_F(Messages, GameOverBoards) {
  DrawGameOverBoard(false);
  // TextRect1 (20 x 6) with WonRect (13 x 7): x = 127 div 2 = 63; B at 83, y = 56.
  EXPECT_EQ(At(63, 57), TextColor(1));
  EXPECT_EQ(At(83, 56), TextColor(5));
  EXPECT_NE(At(83, 55), TextColor(5));
  SceneBitmap.Clear(Sentinel);
  DrawGameOverBoard(true);
  // With LostRect (17 x 5): x = 123 div 2 = 61; B at 81, y = 115 div 2 = 57.
  EXPECT_EQ(At(61, 57), TextColor(1));
  EXPECT_EQ(At(81, 57), TextColor(6));
  EXPECT_NE(At(81, 56), TextColor(6));
  // New high score with effects off: NewHighRect (17 x 4) at x 71, y 58 + 2 * 7 = 72.
  SceneBitmap.Clear(Sentinel);
  EffectsOff = true;
  NewHighScore = true;
  DrawGameOverBoard(false);
  EXPECT_EQ(At(71, 72), TextColor(7));
  EXPECT_NE(At(70, 72), TextColor(7));
  EXPECT_NE(At(71, 71), TextColor(7));
}

TEST_F(Messages, GameOverMessageAndBanner) {
  PauseStartTime = 1000;
  GameClock = 1000 + 864;
  DrawGameOverMessage();
  EXPECT_TRUE(OnlyInside({{71, 72, 88, 76}}));
  EXPECT_EQ(At(71, 72), TextColor(7));  // full at the pulse's top
  SceneBitmap.Clear(Sentinel);
  DrawGameOverBanner();
  // 24 x 3: x = 136 div 2 = 68, y = 117 div 2 + 5 * 3 = 73.
  EXPECT_TRUE(OnlyInside({{68, 73, 92, 76}}));
  EXPECT_EQ(At(68, 73), TextColor(4));
  EXPECT_EQ(At(91, 75), TextColor(4));
}

class Popup : public Messages {
 protected:
  void SetUp() override {
    Messages::SetUp();
    SpeedMatchTile = 4;  // face point (28, 60): x = 28 + 4 - (10 + 2) div 2 = 26
    SpeedMatchTime = 200000;
  }
  void At_(std::uint32_t e) {
    GameClock = SpeedMatchTime + e;
    SceneBitmap.Clear(Sentinel);
    DrawBonusPopup();
  }
};

TEST_F(Popup, FadesAndRises) {
  const struct {
    std::uint32_t e;
    int alpha, y;
  } table[] = {{0, 255, 60}, {3, 254, 60}, {600, 55, 20}, {765, 0, 9}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.e);
    At_(row.e);
    EXPECT_EQ(SpeedMatchTile, 4);
    EXPECT_EQ(RenderState.PopupPos[1], 26);
    EXPECT_EQ(RenderState.PopupPos[2], row.y);
    EXPECT_EQ(At(26, row.y), Over(Sentinel, Yellow, row.alpha));
    EXPECT_TRUE(OnlyInside({{26, row.y, 36, row.y + 6}}));
    EXPECT_EQ(BoardTextSheet->MasterAlpha, 255);
  }
  RenderState.PopupPos[1] = 0;
  At_(766);
  EXPECT_EQ(SpeedMatchTile, 0);
  EXPECT_EQ(RenderState.PopupPos[1], 0);
  EXPECT_TRUE(Untouched());
}

TEST_F(Popup, ReducedEffectsFadeInPlaceEffectsOffNeither) {
  EffectsReduced = true;
  At_(600);
  EXPECT_EQ(RenderState.PopupPos[2], 60);
  EXPECT_EQ(At(26, 60), Over(Sentinel, Yellow, 55));
  EffectsOff = true;
  At_(600);
  EXPECT_EQ(RenderState.PopupPos[2], 60);
  EXPECT_EQ(At(26, 60), Yellow);
  EffectsReduced = false;
  At_(765);
  EXPECT_EQ(RenderState.PopupPos[2], 60);  // alpha 255: no rise
  EXPECT_EQ(At(26, 60), Yellow);
  At_(766);
  EXPECT_EQ(SpeedMatchTile, 0);
  EXPECT_TRUE(Untouched());
}

TEST_F(Popup, ClampsToThePlayArea) {
  const struct {
    TRect16 clip;
    int x, y;
  } table[] = {
      {R16(40, 5, 150, 115), 40, 60},  // left edge
      {R16(15, 5, 30, 115), 20, 60},   // right edge: ends at 30
      {R16(15, 62, 150, 115), 26, 62}, // top edge
      {R16(15, 5, 150, 64), 26, 58},   // bottom edge: ends at 64
      {R16(15, 5, 20, 8), 10, 2},      // larger than the play area: right and bottom win
  };
  for (const auto& row : table) {
    Geometry.ClipRect = row.clip;
    At_(0);
    EXPECT_EQ(RenderState.PopupPos[1], row.x);
    EXPECT_EQ(RenderState.PopupPos[2], row.y);
  }
}

// The shipped board keeps its play area away from the left edge, so a
// popup's place is never x = 0, the mark of "no popup".
TEST(ShippedPlayArea, ClipRectLeftIsNotZero) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(QUILLORY_DATA_DIR);
  ScrambleKey = BuildScrambleKey;
  ResetMahJonggState();
  ResetGraphixState();
  ResetGeometry();
  ResetGlobalState();
  InitGameDefaults();
  LoadTileSet("MahJongg");
  LoadBoard("Purple");
  const TGeometry& g = Geometry;
  EXPECT_GT(g.ClipRect.Left, 0);
  EXPECT_LE(g.PopupRect.Right - g.PopupRect.Left, g.ClipRect.Right - g.ClipRect.Left);
  ResetGraphixState();
  std::filesystem::current_path(previous);
}

}  // namespace
