// The status display: number and clock layout from glyphs of different
// widths, the time bar with its segments and the Clock sound, the caches.
#include "tests/FakeSoundLibrary.h"
#include "tests/TestSupport.h"
#include "tests/test_play_support.h"

namespace {

using namespace qt;

using TRuns = std::vector<std::pair<int, TColor32>>;

TRuns Glyphs(std::initializer_list<std::pair<int, int>> l) {
  TRuns r;
  for (auto [x, k] : l) r.push_back({x, GlyphColor(k)});
  return r;
}

// Runs of glyph colours along row y (board and sentinel pixels skipped).
TRuns GlyphRuns(int y, int x0, int x1) {
  TRuns out;
  TColor32 prev = 0;
  for (int x = x0; x < x1; ++x) {
    const TColor32 c = SceneBitmap.Pixel(x, y);
    const bool glyph = GreenOf(c) == 200 && BlueOf(c) == 1;
    if (glyph && c != prev) out.push_back({x, c});
    prev = glyph ? c : 0;
  }
  return out;
}

class Status : public PlayScreen {};

TEST_F(Status, NumberLayout) {
  // Digit widths 3, 4, 5, 3, 4, 5, 3, 4, 5, 3 for 0..9; separator 2 wide;
  // digit spacing 1, separator spacing 2 on either side.
  const struct {
    std::int32_t v;
    TRuns runs;
  } table[] = {
      {0, Glyphs({{10, 0}})},
      {7, Glyphs({{10, 7}})},
      {100, Glyphs({{10, 1}, {15, 0}, {19, 0}})},
      {999, Glyphs({{10, 9}, {14, 9}, {18, 9}})},
      {1000, Glyphs({{10, 1}, {17, 10}, {21, 0}, {25, 0}, {29, 0}})},
      {12345, Glyphs({{10, 1}, {15, 2}, {23, 10}, {27, 3}, {31, 4}, {36, 5}})},
      {99999, Glyphs({{10, 9}, {14, 9}, {20, 10}, {24, 9}, {28, 9}, {32, 9}})},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.v);
    SceneBitmap.Clear(Sentinel);
    DrawNumber(row.v, 10, 50);
    EXPECT_EQ(GlyphRuns(50, 0, SceneW), row.runs);
    EXPECT_TRUE(OnlyInside({{10, 50, 60, 54}}));
  }
}

TEST_F(Status, ClockLayout) {
  // Colon 2 wide with spacing 1 on either side.
  const struct {
    std::uint32_t s;
    TRuns runs;
  } table[] = {
      {0, Glyphs({{10, 0}, {14, 0}, {19, 11}, {22, 0}, {26, 0}})},
      {65, Glyphs({{10, 0}, {14, 1}, {20, 11}, {23, 0}, {27, 5}})},
      {3599, Glyphs({{10, 5}, {16, 9}, {21, 11}, {24, 5}, {30, 9}})},
      {5999, Glyphs({{10, 9}, {14, 9}, {19, 11}, {22, 5}, {28, 9}})},
      {6000, Glyphs({{10, 9}, {14, 9}, {19, 11}, {22, 5}, {28, 9}})},
      {4000000000u, Glyphs({{10, 9}, {14, 9}, {19, 11}, {22, 5}, {28, 9}})},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.s);
    SceneBitmap.Clear(Sentinel);
    DrawClock(row.s, 10, 50);
    EXPECT_EQ(GlyphRuns(51, 0, SceneW), row.runs);
  }
}

class TimeBar : public PlayScreen {
 protected:
  void SetUp() override {
    PlayScreen::SetUp();
    TimeBonus[0] = 20;  // timed
    GameState = gsPlaying;
    SoundOn = true;
    SampleHandles[ssClock] = 77;
    TilesLeft = 10;
  }
  // The bar's row: its colours from x = 1 for 10 pixels.
  static std::vector<TColor32> Bar() {
    std::vector<TColor32> v;
    for (int x = 1; x < 11; ++x) v.push_back(At(x, 41));
    return v;
  }
  static std::vector<TColor32> Expect(int filled, TColor32 c) {
    std::vector<TColor32> v(10, BarEmpty);
    for (int i = 0; i < filled; ++i) v[static_cast<std::size_t>(i)] = c;
    return v;
  }
  bool ClockPlaying() { return lib.Playing.count(ChannelHandles[ssClock]) > 0 && lib.Playing[ChannelHandles[ssClock]] == 77; }
  TFakeSoundLibrary lib;
  TScratchDir dir;
};

TEST_F(TimeBar, PercentTable) {
  const struct {
    std::uint32_t msLeft;
    int p;
  } table[] = {{120000, 100}, {200000, 100}, {119900, 99}, {20000, 16}, {19200, 15}, {999, 0}, {0, 0}};
  for (const auto& row : table) {
    TimeLimitEnd = GameClock + row.msLeft;
    EXPECT_EQ(TimeBarPercent(), row.p) << row.msLeft;
  }
  TimeLimitEnd = GameClock - 5;
  EXPECT_EQ(TimeBarPercent(), 0);
}

TEST_F(TimeBar, SegmentsAndTheClockSound) {
  RenderState.CachedTimeBar = 255;
  // 119.9 s left: 99 %, 9 of 10 pixels from the normal segment.
  TimeLimitEnd = GameClock + 119900;
  UpdateStatusDisplay();
  EXPECT_EQ(Bar(), Expect(9, BarNormal));
  EXPECT_EQ(RenderState.CachedTimeBar, 99);
  EXPECT_FALSE(ClockPlaying());
  // 19.2 s: 15 %, the warning segment (1 pixel) and the Clock sound.
  TimeLimitEnd = GameClock + 19200;
  UpdateStatusDisplay();
  EXPECT_EQ(Bar(), Expect(1, BarWarning));
  EXPECT_TRUE(ClockPlaying());
  // Unchanged: nothing drawn.
  SceneBitmap.Clear(Sentinel);
  UpdateStatusDisplay();
  EXPECT_TRUE(Untouched());
  // 20 s: 16 %, normal again, the sound stops.
  TimeLimitEnd = GameClock + 20000;
  UpdateStatusDisplay();
  EXPECT_EQ(Bar(), Expect(1, BarNormal));
  EXPECT_FALSE(ClockPlaying());
  EXPECT_EQ(GameState, gsPlaying);
  // 0: the empty segment only, the game ends lost, and the Clock sound is
  // not started over the end screen.
  const std::size_t callsBefore = lib.Calls.size();
  TimeLimitEnd = GameClock;
  UpdateStatusDisplay();
  EXPECT_EQ(Bar(), Expect(0, BarEmpty));
  EXPECT_EQ(GameState, gsGameOver);
  EXPECT_FALSE(ClockPlaying());
  for (std::size_t i = callsBefore; i < lib.Calls.size(); ++i) EXPECT_NE(lib.Calls[i].rfind("PlaySound 77", 0), 0u) << lib.Calls[i];
}

TEST_F(TimeBar, SoundOffNeitherStartsNorStops) {
  SoundOn = false;
  RenderState.CachedTimeBar = 50;
  TimeLimitEnd = GameClock + 10000;
  UpdateStatusDisplay();
  EXPECT_EQ(RenderState.CachedTimeBar, 8);
  EXPECT_TRUE(lib.Calls.empty());
}

TEST_F(TimeBar, ZeroDuringTheReshuffleDoesNotEndTheGame) {
  GameState = gsReshuffling;
  RenderState.CachedTimeBar = 20;
  TimeLimitEnd = GameClock;
  UpdateStatusDisplay();
  EXPECT_EQ(GameState, gsReshuffling);
  EXPECT_EQ(Bar(), Expect(0, BarEmpty));
}

class Untimed : public PlayScreen {
 protected:
  void SetUp() override {
    PlayScreen::SetUp();
    GameState = gsPlaying;
    GameStartTime = GameClock;
    TilesLeft = 8;
    MovesAvailable = 3;
    Score = ShownScore = 2;
  }
};

TEST_F(Untimed, NumbersDrawOnlyWhenChanged) {
  InvalidateStatusDisplay();
  UpdateStatusDisplay();
  // Score 2 at (2, 2), moves 3 at (2, 12), tiles 8 at (2, 22), clock 00:00 at (2, 32).
  EXPECT_EQ(GlyphRuns(2, 0, 14), Glyphs({{2, 2}}));
  EXPECT_EQ(GlyphRuns(12, 0, 14), Glyphs({{2, 3}}));
  EXPECT_EQ(GlyphRuns(22, 0, 14), Glyphs({{2, 8}}));
  EXPECT_EQ(At(2, 32), GlyphColor(0));
  // The backgrounds came from the board picture.
  EXPECT_EQ(At(1, 1), BoardColor(1, 1));
  SceneBitmap.Clear(Sentinel);
  UpdateStatusDisplay();
  EXPECT_TRUE(Untouched());
  // One changed value: only its background and glyphs.
  MovesAvailable = 12;
  UpdateStatusDisplay();
  EXPECT_TRUE(OnlyInside({{1, 11, 14, 18}}));
  EXPECT_EQ(GlyphRuns(12, 0, 14), Glyphs({{2, 1}, {7, 2}}));
}

TEST_F(Untimed, ScoreFallsOnePerShownSecondNeverBelowZero) {
  InvalidateStatusDisplay();
  Score = 2;
  const struct {
    std::uint32_t atMs;
    std::int32_t score;
  } steps[] = {{0, 1}, {999, 1}, {1000, 0}, {1500, 0}, {2000, 0}, {3000, 0}};
  for (const auto& s : steps) {
    GameClock = GameStartTime + s.atMs;
    UpdateStatusDisplay();
    EXPECT_EQ(Score, s.score) << s.atMs;
  }
  // No tile left: no point lost.
  Score = 5;
  TilesLeft = 0;
  GameClock += 1000;
  UpdateStatusDisplay();
  EXPECT_EQ(Score, 5);
}

TEST_F(Untimed, GameOverDrawsOnlyTheNumbers) {
  InvalidateStatusDisplay();
  GameState = gsGameOver;
  const std::int32_t score = Score;
  UpdateStatusDisplay();
  EXPECT_EQ(At(2, 32), Sentinel);
  EXPECT_EQ(Score, score);
  EXPECT_EQ(RenderState.CachedClock, 60000);
}

TEST_F(Untimed, ClockCacheClampsInsteadOfWrapping) {
  InvalidateStatusDisplay();
  GameClock = GameStartTime + 70000u * 1000u;  // past what 16 bits hold
  UpdateStatusDisplay();
  EXPECT_EQ(RenderState.CachedClock, 65535);
  EXPECT_EQ(GlyphRuns(33, 0, 14).size(), 3u);  // 9, 9 and the colon of 99:59
  SceneBitmap.Clear(Sentinel);
  const std::int32_t score = Score;
  GameClock += 5000;
  UpdateStatusDisplay();
  EXPECT_TRUE(Untouched());
  EXPECT_EQ(Score, score);
}

}  // namespace
