#include "app/GameLoop.h"

#include <algorithm>
#include <cstring>

#include "app/MainUnit.h"
#include "game/u_MahJongg.h"
#include "menus/u_GlobalState.h"
#include "game/RenderStateRecord.h"
#include "render/u_Graphix.h"

namespace q {

TLoopState LoopState;

// This also drops events still queued, clears Started so that the next LoopStep counts from a new
// Base, and sets FullPresent again.
void ResetLoopState() { LoopState = TLoopState{}; }

std::vector<TRectI> SceneDifferences(const TBitmap32& A, const TBitmap32& B) {
  std::vector<TRectI> out;
  // Bitmaps of different sizes are not compared: the whole of A is reported, or nothing when A is
  // empty.
  if (A.Width() != B.Width() || A.Height() != B.Height()) {
    if (!A.Empty()) out.push_back({0, 0, A.Width(), A.Height()});
    return out;
  }
  const int w = A.Width(), h = A.Height();
  for (int by = 0; by < h; by += DiffBlockHeight) {
    // The last band may be lower: a height of 90 gives bands of 40, 40 and 10 rows.
    const int bh = std::min(DiffBlockHeight, h - by);
    // The rows of a bitmap lie one after the other: a band that did not
    // change is one comparison.
    if (std::memcmp(A.ScanLine(by), B.ScanLine(by), sizeof(TColor32) * static_cast<std::size_t>(w) * bh) == 0)
      continue;
    int runStart = -1;
    for (int bx = 0; bx <= w; bx += DiffBlockWidth) {
      bool differs = false;
      if (bx < w) {
        const int bw = std::min(DiffBlockWidth, w - bx);
        for (int y = by; y < by + bh && !differs; ++y)
          differs = std::memcmp(A.ScanLine(y) + bx, B.ScanLine(y) + bx, sizeof(TColor32) * bw) != 0;
      }
      if (differs && runStart < 0) runStart = bx;
      if (!differs && runStart >= 0) {
        out.push_back({runStart, by, std::min(bx, w), by + bh});
        runStart = -1;
      }
    }
  }
  return out;
}

const THiTimerSource& LoopTimerSource() {
  static const THiTimerSource src{[](std::int64_t& F) {
                                    F = 1000;
                                    return true;
                                  },
                                  [] {
                                    // LoopStep stores the deadline before RunFrame sets InFrame,
                                    // so two readings within one frame agree.
                                    if (LoopState.InFrame) return static_cast<std::int64_t>(LoopState.FrameClockMs);
                                    IDisplay* d = Display();
                                    return static_cast<std::int64_t>(d ? d->NowMs() : 0);
                                  },
                                  [] {
                                    IDisplay* d = Display();
                                    // This reading does not look at InFrame and keeps the low 32
                                    // bits, which wrap after about 49.7 days.
                                    return static_cast<std::uint32_t>(d ? d->NowMs() : 0);
                                  }};
  return src;
}

void DispatchEvent(const TInputEvent& E) {
  LoopState.SceneMayChange = true;
  switch (E.Kind) {
    case TInputEvent::MouseMove:
    case TInputEvent::MouseButtonDown:
    case TInputEvent::MouseButtonUp:
    case TInputEvent::MouseWheel:
    case TInputEvent::MouseLeave: {
      bool taken = false;
      if (MenuOpen && MainHooks.PanelHandleEvent)
        Guarded("handling the menu", [&] { taken = MainHooks.PanelHandleEvent(E); });
      if (taken) return;
      if (E.Kind == TInputEvent::MouseMove)
        Guarded("handling a mouse move", [&] { SceneMouseMove(E.X, E.Y); });
      else if (E.Kind == TInputEvent::MouseButtonDown)
        Guarded("handling a mouse click", [&] {
          SceneMouseMove(E.X, E.Y);
          SceneMouseDown(E.Button, E.X, E.Y);
        });
      else if (E.Kind == TInputEvent::MouseButtonUp)
        Guarded("handling a mouse release", [&] { SceneMouseUp(E.Button, E.X, E.Y); });
      return;
    }
    case TInputEvent::KeyDown:
      Guarded("handling a key", [&] { FormKeyDown(E.Key, E.Shift); });
      return;
    case TInputEvent::KeyUp:
      Guarded("handling a key", [&] { FormKeyUp(E.Key, E.Shift); });
      return;
    case TInputEvent::TextInput:
      Guarded("handling typed text", [&] { FormKeyPress(E.Text); });
      return;
    case TInputEvent::Quit:
      Guarded("closing the game", [] { FormCloseQuery(); });
      return;
    case TInputEvent::Exposed:
      LoopState.FullPresent = true;
      return;
    default:
      return;
  }
}

namespace {
bool IsMouseButton(TInputEvent::TKind k) {
  return k == TInputEvent::MouseButtonDown || k == TInputEvent::MouseButtonUp;
}
bool MovesOrPresses(TInputEvent::TKind k) { return k == TInputEvent::MouseMove || IsMouseButton(k); }
// The keys that give a game command in play: hint, reshuffle, take-back.
bool IsGameKey(const TInputEvent& E) {
  constexpr std::uint16_t KeyH = 72, KeyS = 83;
  return E.Kind == TInputEvent::KeyDown && GameState == gsPlaying &&
         (E.Key == KeyH || E.Key == KeyS || E.Key == VK_BACK);
}
// The event must wait for the next frame.
bool MustWait(const TInputEvent& E) {
  if (E.Kind == TInputEvent::MouseButtonDown) return LoopState.MouseSinceFrame || LoopState.CommandSinceFrame;
  if (E.Kind == TInputEvent::MouseButtonUp) return LoopState.MouseSinceFrame;
  return IsGameKey(E) && LoopState.CommandSinceFrame;
}
}  // namespace

void DrainEvents() {
  IDisplay* d = Display();
  if (!d) return;
  std::deque<TInputEvent>& pending = LoopState.Pending;
  TInputEvent e;
  while (d->PollEvent(e)) pending.push_back(e);
  while (!MainState.LoopEnded && !pending.empty()) {
    // Events keep their order: an event that must wait holds back what follows.
    if (MustWait(pending.front())) return;
    const TInputEvent next = std::move(pending.front());
    pending.pop_front();
    if (MovesOrPresses(next.Kind)) LoopState.MouseSinceFrame = true;
    if (next.Kind == TInputEvent::MouseButtonDown || IsGameKey(next)) LoopState.CommandSinceFrame = true;
    DispatchEvent(next);
    // What the event met for the player (a choice of the menus that did not
    // load, a record that could not be written) is shown at once.
    ShowPlayerProblems();
  }
}

// Clips each rectangle to the scene, marks the grid blocks it touches, then reads the marks row by
// row. Damage from 45,10 to 60,50 marks columns 0 and 1 in rows 0 and 1, which gives 0,0 to 100,40
// and 0,40 to 100,80 in a scene at least that large.
void AddDamagedBlocks(const std::vector<TRectI>& Damage, int Width, int Height, std::vector<std::uint8_t>& Marks,
                      std::vector<TRectI>& Out) {
  if (Damage.empty() || Width <= 0 || Height <= 0) return;
  // Rounds up so that a partial block counts: a width of 120 gives 169 / 50 = 3 columns.
  const int cols = (Width + DiffBlockWidth - 1) / DiffBlockWidth;
  const int rows = (Height + DiffBlockHeight - 1) / DiffBlockHeight;
  Marks.assign(static_cast<std::size_t>(cols) * rows, 0);
  for (const TRectI& r : Damage) {
    const int l = std::max(r.Left, 0), t = std::max(r.Top, 0);
    const int rr = std::min(r.Right, Width), b = std::min(r.Bottom, Height);
    if (l >= rr || t >= b) continue;
    // Right and Bottom are exclusive, hence the - 1: a rectangle ending at 40 stays in row 0.
    for (int by = t / DiffBlockHeight; by <= (b - 1) / DiffBlockHeight; ++by)
      for (int bx = l / DiffBlockWidth; bx <= (rr - 1) / DiffBlockWidth; ++bx)
        Marks[static_cast<std::size_t>(by) * cols + bx] = 1;
  }
  for (int by = 0; by < rows; ++by) {
    const int top = by * DiffBlockHeight, bottom = std::min(top + DiffBlockHeight, Height);
    int runStart = -1;
    // The extra step at bx == cols counts as unmarked and so closes a run that reaches the right
    // edge.
    for (int bx = 0; bx <= cols; ++bx) {
      const bool on = bx < cols && Marks[static_cast<std::size_t>(by) * cols + bx] != 0;
      if (on && runStart < 0) runStart = bx;
      if (!on && runStart >= 0) {
        Out.push_back({runStart * DiffBlockWidth, top, std::min(bx * DiffBlockWidth, Width), bottom});
        runStart = -1;
      }
    }
  }
}

std::vector<TRectI> DamagedBlocks(const std::vector<TRectI>& Damage, int Width, int Height) {
  std::vector<TRectI> out;
  std::vector<std::uint8_t> marks;
  AddDamagedBlocks(Damage, Width, Height, marks, out);
  return out;
}

void PresentScene() {
  IDisplay* d = Display();
  if (!d || !MainState.FormShown || SceneBitmap.Empty()) return;
  // From the first present on, the scene keeps a list of what was drawn.
  SceneBitmap.SetDamageTracking(true);
  std::vector<TRectI>& dirty = LoopState.Dirty;
  dirty.clear();
  TOverlay overlay;
  if (MainHooks.PanelOverlay) overlay = MainHooks.PanelOverlay(dirty);
  // The list is taken on a full present too, so old rectangles do not come back in the next one.
  SceneBitmap.TakeDamage(LoopState.Damage);
  const bool full = LoopState.FullPresent || LoopState.ShownWidth != SceneBitmap.Width() ||
                    LoopState.ShownHeight != SceneBitmap.Height();
  if (full) {
    // An empty list reaches Present just in the full case, since a partial present without changes
    // returns before it.
    dirty.clear();
    LoopState.ShownWidth = SceneBitmap.Width();
    LoopState.ShownHeight = SceneBitmap.Height();
  } else {
    AddDamagedBlocks(LoopState.Damage, SceneBitmap.Width(), SceneBitmap.Height(), LoopState.Marks, dirty);
  }
  LoopState.SceneMayChange = false;
  if (!full && dirty.empty()) return;
  d->Present(SceneBitmap, overlay, dirty);
  // Cleared after Present has returned: if it throws, a flag that was set stays set for the next
  // try.
  LoopState.FullPresent = false;
  ++LoopState.Presents;
}

namespace {
// Paused behind the open menu with the board drawn, a frame draws nothing.
bool QuietFrame() { return GameState == gsPaused && MenuOpen && RenderState.BoardDrawn; }
}  // namespace

void RunFrame() {
  ++LoopState.FramesRun;
  if (MainState.IdleInstalled) {
    const bool quietBefore = QuietFrame();
    const bool clickHandledBefore = ClickHandled;
    LoopState.InFrame = true;
    try {
      GameIdle();
      LoopState.LastFrameError.clear();
    } catch (const std::exception& e) {
      // An error that repeats in every frame is shown once, not 60 times a second.
      if (LoopState.LastFrameError != e.what()) {
        LoopState.LastFrameError = e.what();
        ReportGameError("drawing a frame", e.what());
      }
    } catch (...) {
      ReportGameError("drawing a frame", "unknown error");
    }
    LoopState.InFrame = false;
    ShowPlayerProblems();
    if (!(quietBefore && QuietFrame())) LoopState.SceneMayChange = true;
    // A game button acted in this frame, after the frame's redraw: its
    // requests are drawn by the next frame.
    LoopState.CommandSinceFrame = !clickHandledBefore && ClickHandled;
  } else {
    LoopState.CommandSinceFrame = false;
  }
  // The frame has seen the pointer and the buttons: a waiting press may go on.
  LoopState.MouseSinceFrame = false;
  Guarded("showing a frame", [] { PresentScene(); });
}

void LoopStep() {
  IDisplay* d = Display();
  if (!d) {
    MainState.LoopEnded = true;
    return;
  }
  DrainEvents();
  if (MainState.LoopEnded) return;
  const std::uint64_t now = d->NowMs();
  // With Base 1000 and Frame 6 the frame is due at 1100 and the limit is frame 8's 1133: at 1133
  // the loop still catches up, at 1134 it starts again from now.
  if (!LoopState.Started || now > FrameDeadline(LoopState.Base, LoopState.Frame + 2)) {
    LoopState.Started = true;
    LoopState.Base = now;
    LoopState.Frame = 0;
  }
  const std::uint64_t due = FrameDeadline(LoopState.Base, LoopState.Frame);
  if (now >= due) {
    ++LoopState.Frame;
    // Must be set before RunFrame, as the timer source reads it during the frame.
    LoopState.FrameClockMs = due;
    RunFrame();
    return;
  }
  d->WaitUntil(due);
}

void RunEventLoop() {
  while (!MainState.LoopEnded) LoopStep();
}

}  // namespace q
