// The start fade lays the board picture over the whole board area, the status
// column with it: the score, the tiles, the moves and the clock or the bar must
// show in every tick of the fade and in play after it.
#include "tests/TestSupport.h"
#include "tests/test_play_support.h"

namespace {

using namespace qt;

class StartFadeStatus : public PlayScreen {
 protected:
  void Deal() {
    AddTile(1, 0, 0, 0, 1);
    AddTile(2, 4, 0, 0, 1);
    AddTile(3, 8, 2, 0, 2);
    AddTile(4, 2, 6, 0, 2);
    RecomputeBoard(true);
    TilesLeft = 4;
    InitScore();
    InvalidateStatusDisplay();
    RenderBoardToScene();
    RenderBoardSnapshot();
    // The menu's new-game action: the bare board picture over the new deal.
    DrawBoardPictureBlended(255);
    GameState = gsStarting;
    AnimStart = GameClock;
  }
  // The first glyph of each value is drawn at its position's top-left.
  void ExpectValuesShown(int firstScoreDigit) {
    EXPECT_EQ(At(Geometry.ScorePos.X, Geometry.ScorePos.Y), GlyphColor(firstScoreDigit));
    EXPECT_EQ(At(Geometry.TilesLeftPos.X, Geometry.TilesLeftPos.Y), GlyphColor(4));
    EXPECT_EQ(At(Geometry.MovesPos.X, Geometry.MovesPos.Y), GlyphColor(MovesAvailable % 10));
  }
};

TEST_F(StartFadeStatus, UntimedValuesAndClockStayThroughTheFade) {
  Deal();
  ASSERT_GT(MovesAvailable, 0);
  ASSERT_LT(MovesAvailable, 10);
  for (std::uint32_t t : {0u, 16u, 152u, 300u, 600u, 900u, 917u, 918u}) {
    SCOPED_TRACE(t);
    GameClock = AnimStart + t;
    StartFadeTick();
    ExpectValuesShown(1);  // 1000
    EXPECT_EQ(At(Geometry.ClockPos.X, Geometry.ClockPos.Y), GlyphColor(0));  // 00:00
    EXPECT_EQ(Score, 1000);
  }
  EXPECT_EQ(GameState, gsPlaying);
  // Play goes on: one frame of status, nothing drawn anew, everything still there.
  GameClock += 16;
  UpdateStatusDisplay();
  ExpectValuesShown(1);
  EXPECT_EQ(At(Geometry.ClockPos.X, Geometry.ClockPos.Y), GlyphColor(0));
  // The end of the fade costs no point.
  EXPECT_EQ(Score, 1000);
}

TEST_F(StartFadeStatus, TimedBarStaysThroughTheFade) {
  TimeBonus[0] = 10;
  TimeLimitEnd = GameClock + 120000 + 10000;
  Deal();
  for (std::uint32_t t : {0u, 152u, 600u, 917u, 918u}) {
    SCOPED_TRACE(t);
    GameClock = AnimStart + t;
    StartFadeTick();
    ExpectValuesShown(0);  // a timed game starts at 0
    EXPECT_EQ(At(Geometry.TimeBarPos.X, Geometry.TimeBarPos.Y), BarNormal);
  }
}

TEST_F(StartFadeStatus, RedrawStatusValuesChangesNoState) {
  Deal();
  GameClock = AnimStart;
  StartFadeTick();
  const TRenderState before = RenderState;
  const std::int32_t score = Score;
  SceneBitmap.Clear(Sentinel);
  RedrawStatusValues();
  EXPECT_EQ(Score, score);
  EXPECT_EQ(RenderState.CachedScore, before.CachedScore);
  EXPECT_EQ(RenderState.CachedClock, before.CachedClock);
  EXPECT_EQ(RenderState.CachedTimeBar, before.CachedTimeBar);
  ExpectValuesShown(1);
  // Only the status column was touched.
  EXPECT_TRUE(OnlyInside({{0, 0, 40, 40}}));
}

// The reshuffle lays the board and the face-down board over the whole board
// area too: every tick of it keeps the values and the mode icon on screen.
TEST_F(StartFadeStatus, ReshuffleKeepsTheStatusColumn) {
  Deal();
  GameClock = AnimStart + 918;
  StartFadeTick();
  ASSERT_EQ(GameState, gsPlaying);
  RenderFaceDownSnapshot();
  GameState = gsReshuffling;
  AnimStart = GameClock;
  ShuffleDealt = false;
  for (std::uint32_t t : {0u, 100u, 255u, 256u, 400u, 511u, 512u}) {
    SCOPED_TRACE(t);
    GameClock = AnimStart + t;
    ShuffleTransitionTick();
    UpdateStatusDisplay();
    EXPECT_EQ(At(Geometry.ScorePos.X, Geometry.ScorePos.Y), GlyphColor(1));
    EXPECT_EQ(At(Geometry.TilesLeftPos.X, Geometry.TilesLeftPos.Y), GlyphColor(4));
    EXPECT_EQ(At(Geometry.ModeIconPos.X, Geometry.ModeIconPos.Y), IconColor(3));
  }
  EXPECT_EQ(GameState, gsPlaying);
}

}  // namespace
