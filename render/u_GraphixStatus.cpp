// The status column: score, open moves, tiles left, and the clock or the
// time-limit bar, each drawn only when it differs from what was last drawn.
#include <algorithm>

#include "game/GeometryRecord.h"
#include "game/RenderStateRecord.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggSounds.h"
#include "menus/u_GlobalState.h"
#include "render/u_Graphix.h"
#include "render/u_GraphixPlay.h"
#include "services/u_KQSound.h"

namespace q {

namespace {

TRectI Glyph(int k) {
  const TRectU16& r = Geometry.GlyphRects[k];
  return {r.Left, r.Top, r.Right, r.Bottom};
}

// Draws glyph k at (x, y) and moves x past it and the spacing.
void DigitAt(int k, int& x, int y) {
  const TRectI r = Glyph(k);
  DrawSheetRect(BoardTextSheet.get(), r, x, y);
  x += r.Width() + Geometry.DigitSpacing;
}

// The separator (10) or the colon (11), with its spacing on both sides.
void MarkAt(int k, int spacing, int& x, int y) {
  const TRectI r = Glyph(k);
  DrawSheetRect(BoardTextSheet.get(), r, x + spacing, y);
  x += r.Width() + 2 * spacing;
}

void Erase(const TRect16& back) {
  if (!BoardPicture) return;
  BoardPicture->DrawTo(SceneBitmap, back.Left, back.Top, TRectI{back.Left, back.Top, back.Right, back.Bottom});
}

// The bar at p percent: the filled part, then the rest from the empty segment.
void DrawTimeBarAt(std::uint8_t p, int X, int Y) {
  const TStrip16& st = Geometry.TimeBarStrip;
  const int w = st.Width, f = p * w / 100, o = p < 16 ? w : 0;
  if (!ButtonSheet) return;
  DrawSheetRect(ButtonSheet.get(), TRectI{st.X + o, st.Y, st.X + o + f, st.Y + st.Height}, X, Y);
  DrawSheetRect(ButtonSheet.get(), TRectI{st.X + 2 * w + f, st.Y, st.X + 3 * w, st.Y + st.Height}, X + f, Y);
}

}  // namespace

void DrawNumber(std::int32_t Value, std::int16_t X, std::int16_t Y) {
  const int v = std::clamp<std::int32_t>(Value, 0, 99999);
  int d[6] = {0, v % 10, v / 10 % 10, v / 100 % 10, v / 1000 % 10, v / 10000};
  int n = 1;
  for (int i = 5; i >= 2; --i)
    if (d[i] != 0) {
      n = i;
      break;
    }
  int x = X;
  for (int i = n; i >= 1; --i) {
    if (i == 3 && n >= 4) MarkAt(10, Geometry.SeparatorSpacing, x, Y);
    DigitAt(d[i], x, Y);
  }
}

void DrawClock(std::uint32_t Seconds, std::int16_t X, std::int16_t Y) {
  std::uint32_t m = Seconds / 60, s = Seconds - 60 * m;
  if (m > 99) {
    m = 99;
    s = 59;
  }
  int x = X;
  DigitAt(static_cast<int>(m / 10), x, Y);
  DigitAt(static_cast<int>(m % 10), x, Y);
  MarkAt(11, Geometry.ColonSpacing, x, Y);
  DigitAt(static_cast<int>(s / 10), x, Y);
  DigitAt(static_cast<int>(s % 10), x, Y);
}

std::uint8_t TimeBarPercent() {
  if (TimeLimitEnd <= GameClock) return 0;
  const std::uint32_t p = (TimeLimitEnd - GameClock) / 1000 * 100 / 120;
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(p, 100));
}

void DrawTimeBar(std::int16_t X, std::int16_t Y) {
  const std::uint8_t p = TimeBarPercent();
  if (p == 0 && GameState == gsPlaying) GameOver(TilesLeft != 0);
  TRenderState& rs = RenderState;
  if (p == rs.CachedTimeBar) return;
  if (SoundOn) {
    TChannel& ch = ChannelHandles[ssClock];
    // The clock never starts ticking over the end screen: the end of the game
    // in this very call has just stopped it.
    if (rs.CachedTimeBar >= 16 && p < 16 && GameState != gsGameOver && !ChannelPlaying(ch))
      PlaySample(ch, SampleHandles[ssClock]);
    else if (rs.CachedTimeBar < 16 && p > 15 && ChannelPlaying(ch))
      StopChannel(ch);
  }
  DrawTimeBarAt(p, X, Y);
  rs.CachedTimeBar = p;
}

void UpdateStatusDisplay() {
  TRenderState& rs = RenderState;
  const TGeometry& g = Geometry;
  if (ShownScore != rs.CachedScore) {
    Erase(g.ScoreBack);
    DrawNumber(ShownScore, g.ScorePos.X, g.ScorePos.Y);
    rs.CachedScore = ShownScore;
  }
  if (MovesAvailable != rs.CachedMoves) {
    Erase(g.MovesBack);
    DrawNumber(MovesAvailable, g.MovesPos.X, g.MovesPos.Y);
    rs.CachedMoves = MovesAvailable;
  }
  if (TilesLeft != rs.CachedTilesLeft) {
    Erase(g.TilesLeftBack);
    DrawNumber(TilesLeft, g.TilesLeftPos.X, g.TilesLeftPos.Y);
    rs.CachedTilesLeft = TilesLeft;
  }
  if (GameState == gsGameOver) return;
  if (GameIsTimed()) {
    DrawTimeBar(g.TimeBarPos.X, g.TimeBarPos.Y);
    return;
  }
  // The cache holds 16 bits; the clock shows 99:59 long before that.
  const std::uint32_t s = std::min<std::uint32_t>((GameClock - GameStartTime) / 1000, 65535);
  if (s != rs.CachedClock) {
    Erase(g.ClockBack);
    DrawClock(s, g.ClockPos.X, g.ClockPos.Y);
    rs.CachedClock = static_cast<std::uint16_t>(s);
    if (Score > 0 && TilesLeft > 0) --Score;
  }
}

void RedrawStatusValues() {
  const TRenderState& rs = RenderState;
  const TGeometry& g = Geometry;
  const auto value = [](const TRect16& back, std::int32_t v, const TPoint16& at) {
    Erase(back);
    DrawNumber(v, at.X, at.Y);
  };
  value(g.ScoreBack, rs.CachedScore, g.ScorePos);
  value(g.MovesBack, rs.CachedMoves, g.MovesPos);
  value(g.TilesLeftBack, rs.CachedTilesLeft, g.TilesLeftPos);
  if (GameState == gsGameOver) return;
  if (GameIsTimed()) {
    // 255 means "not drawn yet": nothing to draw again.
    if (rs.CachedTimeBar <= 100) DrawTimeBarAt(rs.CachedTimeBar, g.TimeBarPos.X, g.TimeBarPos.Y);
  } else {
    Erase(g.ClockBack);
    DrawClock(rs.CachedClock, g.ClockPos.X, g.ClockPos.Y);
  }
}

void RedrawWholeStatusDisplay() {
  TRenderState& rs = RenderState;
  const TGeometry& g = Geometry;
  rs.CachedScore = ShownScore;
  rs.CachedMoves = MovesAvailable;
  rs.CachedTilesLeft = TilesLeft;
  Erase(g.ScoreBack);
  DrawNumber(rs.CachedScore, g.ScorePos.X, g.ScorePos.Y);
  Erase(g.MovesBack);
  DrawNumber(rs.CachedMoves, g.MovesPos.X, g.MovesPos.Y);
  Erase(g.TilesLeftBack);
  DrawNumber(rs.CachedTilesLeft, g.TilesLeftPos.X, g.TilesLeftPos.Y);
  if (GameIsTimed()) {
    // 255: not drawn since the deal.
    if (rs.CachedTimeBar > 100) rs.CachedTimeBar = TimeBarPercent();
    DrawTimeBarAt(rs.CachedTimeBar, g.TimeBarPos.X, g.TimeBarPos.Y);
  } else {
    if (rs.CachedClock == ClockNotShown)
      rs.CachedClock = static_cast<std::uint16_t>(std::min<std::uint32_t>((GameClock - GameStartTime) / 1000, 65535));
    Erase(g.ClockBack);
    DrawClock(rs.CachedClock, g.ClockPos.X, g.ClockPos.Y);
  }
}

}  // namespace q
