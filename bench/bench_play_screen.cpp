// The play screen's frames against a plain copy of the 800 x 600 frame: one
// steady play frame (a hover change, the status, the panels, the buttons, no
// full render), one reshuffle tick, one pause-screen frame; and the redraw of
// one tile and one full status update against a whole-scene render; the
// whole play screen drawn again, as after a language or look change.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "bench/BenchSupport.h"
#include "game/GeometryRecord.h"
#include "game/RenderStateRecord.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "game/u_MahJonggPictures.h"
#include "menus/u_GlobalState.h"
#include "platform/Random.h"
#include "render/u_Graphix.h"
#include "render/u_GraphixPlay.h"
#include "services/u_Encrypt.h"

namespace {

constexpr std::size_t kFrameBytes = 800u * 600u * 4u;

bool Prepare(std::string& error) {
  try {
    std::filesystem::current_path(QUILLORY_DATA_DIR);
    q::ScrambleKey = q::BuildScrambleKey;
    q::ResetMahJonggState();
    q::ResetGraphixState();
    q::ResetGlobalState();
    q::InitGameDefaults();
    q::ApplyGameMode();
    q::LoadLayout("Traditional");
    q::LoadTileSet("MahJongg");
    q::LoadBoard("Purple");
    q::RandSeed = 12345;
    q::NewGame();
    q::InitGraphics();
    q::GameClock = 100000;
    q::GameStartTime = 1000;
    q::GameState = q::gsPlaying;
    q::HoverHighlight = true;
    q::RenderBoardToScene();
    q::InvalidateStatusDisplay();
    q::UpdateStatusDisplay();
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

// Seconds of one whole-scene render, measured now.
double WholeRenderSeconds() {
  const int reps = 20;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) {
    q::RenderBoard(q::SceneBitmap, 0, 0);
    benchmark::DoNotOptimize(q::SceneBitmap.Bits());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / reps;
}

// Like RunAgainstPlainCopy, and also the cost against a whole-scene render.
template <class Body>
void RunAgainstRender(benchmark::State& state, Body body) {
  const double render = WholeRenderSeconds();
  const double copy = qb::PlainCopySeconds(kFrameBytes);
  std::int64_t n = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    body();
    benchmark::ClobberMemory();
    ++n;
  }
  const double per = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / static_cast<double>(n);
  state.counters["ratio_to_render"] = per / render;
  state.counters["ratio_to_copy"] = per / copy;
  state.counters["render_to_copy"] = render / copy;
}

// Two free tiles the mouse moves between, one frame per move.
void BM_SteadyPlayFrame(benchmark::State& state) {
  std::string error;
  if (!Prepare(error)) return state.SkipWithError(error.c_str());
  std::uint16_t a = 0, b = 0;
  for (int i = 1; i <= q::TileCount && !b; ++i)
    if (q::Tiles[i].Free && q::Tiles[i].Visible) (a ? b : a) = static_cast<std::uint16_t>(i);
  q::HoverButton = 2;
  qb::RunAgainstPlainCopy(state, kFrameBytes, [&] {
    q::TSelectionState& s = q::SelectionState;
    const std::uint16_t next = s.HoverTile == a ? b : a;
    s.PrevHoverTile = s.HoverTile;
    s.HoverTile = next;
    s.HoverChangeTime = q::GameClock;
    q::RenderState.RedrawPrevHover = static_cast<std::uint16_t>(s.PrevHoverTile);
    q::RenderState.RedrawHover = next;
    q::RedrawDirtyTiles();
    q::UpdateStatusDisplay();
    q::UpdateFacePanels();
    q::RenderState.ButtonRedraw[2] = true;
    q::DrawButtons();
    q::GameClock += 16;
    benchmark::DoNotOptimize(q::SceneBitmap.Bits());
  });
}
BENCHMARK(BM_SteadyPlayFrame);

// A tick of the covering phase of the reshuffle (no deal).
void BM_ReshuffleTick(benchmark::State& state) {
  std::string error;
  if (!Prepare(error)) return state.SkipWithError(error.c_str());
  q::RenderBoardSnapshot();
  q::RenderFaceDownSnapshot();
  q::GameState = q::gsReshuffling;
  q::ShuffleDealt = false;
  qb::RunAgainstPlainCopy(state, kFrameBytes, [&] {
    q::AnimStart = q::GameClock - 128;
    q::ShuffleTransitionTick();
    benchmark::DoNotOptimize(q::SceneBitmap.Bits());
  });
}
BENCHMARK(BM_ReshuffleTick);

// A paused frame with the menu closed: the pulsing message and the buttons.
void BM_PauseFrame(benchmark::State& state) {
  std::string error;
  if (!Prepare(error)) return state.SkipWithError(error.c_str());
  q::GameState = q::gsPaused;
  q::PauseStartTime = q::GameClock;
  q::DrawPausedBoard();
  q::HoverButton = 4;
  qb::RunAgainstPlainCopy(state, kFrameBytes, [&] {
    q::DrawPauseMessage();
    q::RenderState.ButtonRedraw[4] = true;
    q::DrawButtons();
    q::GameClock += 16;
    benchmark::DoNotOptimize(q::SceneBitmap.Bits());
  });
}
BENCHMARK(BM_PauseFrame);

// The restore of one tile's body rectangle onto the scene.
void BM_OneTileRedraw(benchmark::State& state) {
  std::string error;
  if (!Prepare(error)) return state.SkipWithError(error.c_str());
  const q::TRectI r = q::TileBodyRect(1);
  RunAgainstRender(state, [&] {
    q::RestoreRect(r.Left, r.Top, r.Width(), r.Height());
    benchmark::DoNotOptimize(q::SceneBitmap.Bits());
  });
}
BENCHMARK(BM_OneTileRedraw);

// A status update that redraws every value (score, moves, tiles, clock).
void BM_StatusUpdate(benchmark::State& state) {
  std::string error;
  if (!Prepare(error)) return state.SkipWithError(error.c_str());
  RunAgainstRender(state, [&] {
    q::InvalidateStatusDisplay();
    q::UpdateStatusDisplay();
    q::Score = 1000;
    benchmark::DoNotOptimize(q::SceneBitmap.Bits());
  });
}
BENCHMARK(BM_StatusUpdate);

// The whole play screen drawn again from the state (board, status column,
// icons, panels, buttons): done once when the settings change the language
// or the look, never per frame.
void BM_WholePlayScreenRedraw(benchmark::State& state) {
  std::string error;
  if (!Prepare(error)) return state.SkipWithError(error.c_str());
  RunAgainstRender(state, [&] {
    q::RedrawPlayScreen(false);
    benchmark::DoNotOptimize(q::SceneBitmap.Bits());
  });
}
BENCHMARK(BM_WholePlayScreenRedraw);

}  // namespace

namespace {

// The status update of a usual frame of an untimed game: the clock's second
// changed, nothing else.
void BM_StatusClockTick(benchmark::State& state) {
  std::string error;
  if (!Prepare(error)) return state.SkipWithError(error.c_str());
  bool odd = false;
  RunAgainstRender(state, [&] {
    odd = !odd;
    q::GameStartTime = q::GameClock - (odd ? 61000 : 62000);  // 01:01, 01:02, ...
    q::UpdateStatusDisplay();
    q::Score = 1000;
    benchmark::DoNotOptimize(q::SceneBitmap.Bits());
  });
}
BENCHMARK(BM_StatusClockTick);

}  // namespace
