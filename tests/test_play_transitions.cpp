// The reshuffle and start transitions on the game clock.
#include "platform/Random.h"
#include "tests/TestSupport.h"
#include "tests/test_play_support.h"

namespace {

using namespace qt;

// The blend of our bitmaps of an opaque source over D at master alpha m.
TColor32 Over(TColor32 d, TColor32 s, int m) {
  auto ch = [&](int dc, int sc) { return static_cast<std::uint8_t>(dc + Div255((sc - dc) * m)); };
  return Color32(ch(RedOf(d), RedOf(s)), ch(GreenOf(d), GreenOf(s)), ch(BlueOf(d), BlueOf(s)), 255);
}

int gGameOverBoards = 0;
void CountingGameOverBoard(bool Lost) {
  ++gGameOverBoards;
  DrawGameOverBoard(Lost);
}

class Transitions : public PlayScreen {
 protected:
  void SetUp() override {
    PlayScreen::SetUp();
    InstallRendererHooks();
    gGameOverBoards = 0;
    MahJonggView.DrawGameOverBoard = &CountingGameOverBoard;
    ShuffleAllowance = HintAllowance = 3;
    ShufflesLeft = HintsLeft = 3;
  }
  // Four free tiles, two pairs: every deal opens moves.
  void TwoPairs() {
    AddTile(1, 0, 0, 0, 1);
    AddTile(2, 4, 0, 0, 1);
    AddTile(3, 8, 2, 0, 2);
    AddTile(4, 2, 6, 0, 2);
    RecomputeBoard(true);
  }
  void BeginReshuffle() {
    RenderBoardToScene();
    RenderBoardSnapshot();
    RenderFaceDownSnapshot();
    GameState = gsReshuffling;
    ShuffleDealt = false;
    AnimStart = GameClock;
    GameStartTime = GameClock - 5000;
  }
  void TickAt(std::uint32_t t) {
    GameClock = AnimStart + t;
    ShuffleTransitionTick();
  }
  // A point inside tile 1's face.
  static constexpr int PX = 23, PY = 34;
  TScratchDir dir;
};

TEST_F(Transitions, SnapshotsHoldTheBoardAndTheFaceDownBoard) {
  TwoPairs();
  RenderBoardSnapshot();
  RenderFaceDownSnapshot();
  ASSERT_EQ(BoardSnapshot->Width(), SceneW);
  ASSERT_EQ(BoardSnapshot->Height(), SceneH);
  EXPECT_EQ(BoardSnapshot->Pixel(PX, PY), CellColor(0, 0));      // face 1
  EXPECT_EQ(FaceDownSnapshot->Pixel(PX, PY), CellColor(4, 6));   // the blank cell
}

TEST_F(Transitions, ReshuffleTimeline) {
  TwoPairs();
  BeginReshuffle();
  const TColor32 oldFace = BoardSnapshot->Pixel(PX, PY), blank = FaceDownSnapshot->Pixel(PX, PY);
  // Covering: the face-down picture at alpha t.
  for (std::uint32_t t : {0u, 100u, 255u}) {
    TickAt(t);
    EXPECT_EQ(FaceDownSnapshot->MasterAlpha, t);
    EXPECT_EQ(At(PX, PY), Over(oldFace, blank, static_cast<int>(t))) << t;
    EXPECT_FALSE(ShuffleDealt);
    EXPECT_EQ(GameState, gsReshuffling);
  }
  // The deal, once, in the first tick after 255 ms; then uncovering.
  const std::uint32_t seedBefore = RandSeed;
  TickAt(256);
  EXPECT_TRUE(ShuffleDealt);
  EXPECT_NE(RandSeed, seedBefore);
  EXPECT_GT(MovesAvailable, 0);
  EXPECT_EQ(FaceDownSnapshot->MasterAlpha, 255);
  const std::uint32_t seedAfterDeal = RandSeed;
  const TTileTable faces = Tiles;
  TickAt(400);
  EXPECT_EQ(FaceDownSnapshot->MasterAlpha, 111);
  const TColor32 newFace = BoardSnapshot->Pixel(PX, PY);
  EXPECT_EQ(At(PX, PY), Over(newFace, blank, 111));
  TickAt(511);
  EXPECT_EQ(FaceDownSnapshot->MasterAlpha, 0);
  EXPECT_EQ(GameState, gsReshuffling);
  EXPECT_EQ(GameStartTime, AnimStart - 5000);
  TickAt(512);
  EXPECT_EQ(GameState, gsPlaying);
  EXPECT_EQ(GameStartTime, AnimStart - 5000 + 512);
  EXPECT_EQ(At(PX, PY), newFace);
  EXPECT_EQ(RandSeed, seedAfterDeal);  // one deal only
  EXPECT_TRUE(Tiles == faces);
  // The icons and buttons came with every tick.
  EXPECT_EQ(RenderState.CachedShuffles, 3);
  EXPECT_EQ(RenderState.CachedHints, 3);
}

TEST_F(Transitions, OneLongFrameDoesItAll) {
  TwoPairs();
  BeginReshuffle();
  TickAt(600);
  EXPECT_TRUE(ShuffleDealt);
  EXPECT_EQ(GameState, gsPlaying);
  EXPECT_EQ(GameStartTime, AnimStart - 5000 + 600);
  EXPECT_EQ(FaceDownSnapshot->MasterAlpha, 0);
  EXPECT_EQ(At(PX, PY), BoardSnapshot->Pixel(PX, PY));
}

TEST_F(Transitions, NoMoveAfter256DealsLeavesTheLostScreen) {
  FiveTiles();  // five different faces: no deal opens a move
  RecomputeBoard(true);
  BeginReshuffle();
  TickAt(200);
  // What 256 reshuffles do to the random sequence, worked out aside.
  const TMahJonggState saved = MahJongg;
  const std::uint32_t seed = RandSeed;
  for (int i = 0; i < 256; ++i) ReshuffleTiles();
  const std::uint32_t after256 = RandSeed;
  MahJongg = saved;
  RandSeed = seed;
  TickAt(300);
  EXPECT_EQ(RandSeed, after256);
  EXPECT_EQ(MovesAvailable, 0);
  EXPECT_EQ(GameState, gsGameOver);
  EXPECT_EQ(gGameOverBoards, 1);
  // The lost banner pair stands (TextRect1 then LostRect, centred), not
  // covered by the face-down board.
  const int x = (SceneW - (20 + 17)) / 2;
  EXPECT_EQ(At(x + 1, (SceneH - 6) / 2 + 1), TextColor(1));
  EXPECT_EQ(At(x + 21, (SceneH - 5) / 2 + 1), TextColor(6));
  // The face-down play area under it.
  EXPECT_EQ(At(PX, PY), CellColor(4, 6));
}

TEST_F(Transitions, StartFadeTimeline) {
  TwoPairs();
  RenderBoardToScene();
  RenderBoardSnapshot();
  GameState = gsStarting;
  AnimStart = GameClock;
  const TColor32 face = BoardSnapshot->Pixel(PX, PY), board = BoardColor(PX, PY);
  const struct {
    std::uint32_t t;
    int alpha;
    std::uint8_t state;
  } table[] = {{0, 255, gsStarting},  {152, 255, gsStarting}, {153, 254, gsStarting},
               {600, 105, gsStarting}, {917, 0, gsStarting},   {918, 0, gsPlaying}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.t);
    GameClock = AnimStart + row.t;
    Score = ShownScore = 7;
    StartFadeTick();
    EXPECT_EQ(At(PX, PY), Over(face, board, row.alpha));
    EXPECT_EQ(GameState, row.state);
    EXPECT_EQ(Score, 1000);  // the untimed start score, every tick
    EXPECT_EQ(ShownScore, 1000);
    EXPECT_EQ(GameStartTime, GameClock);
  }
}

TEST_F(Transitions, BlankPanels) {
  DrawBlankPanels();
  EXPECT_EQ(At(1, 106), CellColor(4, 6));
  EXPECT_EQ(At(17, 115), CellColor(4, 6));
}

}  // namespace
