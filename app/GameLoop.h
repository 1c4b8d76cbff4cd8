// The event loop of the main window: drain the events and hand them to the
// form's handlers, run one frame of the game, present what changed, and wait
// for the next frame's deadline.
//
// Frames are paced by absolute deadlines on whole milliseconds, about 60 a
// second: frame k of a run is due at Base + k * 1000 / 60 (integer division),
// so every frame takes 16 or 17 ms of real time and the game clock, which adds
// each frame's measured time, keeps to real time. Between deadlines the loop
// sleeps in IDisplay::WaitUntil; an event wakes it and is handled at once,
// the frame still waits for its deadline. A loop more than two frames late
// starts its deadlines afresh from now instead of running frames back to back.
//
// Presenting: the scene bitmap keeps the list of rectangles drawn into it
// (its damage tracking, switched on at the first present); each present takes
// that list, marks the blocks of a 50 x 40 grid that it touches and presents
// those blocks (runs of neighbours in a row merged) and the menu panel's
// changed parts; a frame that drew nothing presents nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Display.h"
#include "services/u_HiTimer.h"

namespace q {

constexpr int FramesPerSecond = 60;
// Size of the blocks the scene is presented in.
constexpr int DiffBlockWidth = 50;
constexpr int DiffBlockHeight = 40;

struct TLoopState {
  std::uint64_t Base = 0;   // ms of frame 0's deadline
  std::uint64_t Frame = 0;  // number of the next frame since Base
  bool Started = false;
  bool FullPresent = true;  // present the whole scene next time
  int ShownWidth = 0, ShownHeight = 0;  // size of the scene as last presented
  // Lists kept from frame to frame, so that presenting allocates nothing.
  std::vector<TRectI> Damage, Dirty;
  std::vector<std::uint8_t> Marks;
  std::uint64_t FramesRun = 0;
  std::uint64_t Presents = 0;
  std::string LastFrameError;  // the same error in the next frame is not shown again
  // The scene may have been drawn since the last present (an event was
  // handled, or a frame ran in a state that draws); kept for the tests, the
  // present itself goes by the scene's damage list.
  bool SceneMayChange = true;
  // The time of the frame being run: its deadline in whole milliseconds
  // (the monotonic clock's now when the loop had to start afresh).
  std::uint64_t FrameClockMs = 0;
  bool InFrame = false;
  // Events taken from the display and not handled yet. A mouse press or
  // release waits until a frame has run since the last mouse event, so the
  // frame's hover test has seen where the pointer went and the buttons' test
  // has seen the press: a quick tap, or a move and a click that arrive
  // together, act as a slow click would.
  std::deque<TInputEvent> Pending;
  bool MouseSinceFrame = false;
  // A game command has been given since the last frame: a tile press, a
  // hint, reshuffle or take-back key in play, or a game button in the frame
  // itself. The next press or game key waits for a frame, so every command's
  // redraw requests are drawn before another command can replace them.
  bool CommandSinceFrame = false;
};

extern TLoopState LoopState;
void ResetLoopState();

// The deadline of frame Frame counted from Base.
inline std::uint64_t FrameDeadline(std::uint64_t Base, std::uint64_t Frame) {
  return Base + Frame * 1000u / FramesPerSecond;
}

// Scene rectangles where A and B differ (blocks of the sizes above, runs of
// neighbouring blocks in a row merged); the whole of A when the sizes differ.
std::vector<TRectI> SceneDifferences(const TBitmap32& A, const TBitmap32& B);

// The frame timer's time source of the loop: during a frame it reads the
// frame's deadline, whole milliseconds apart from frame to frame, so the game
// clock adds whole frame times and keeps to real time however late within
// its millisecond the frame woke; outside a frame (the form's creation) it
// reads the display's clock. Frequency 1000.
const THiTimerSource& LoopTimerSource();

// The blocks of the grid above touched by the rectangles of Damage, in rows
// from the top, neighbouring blocks of a row merged into one rectangle.
std::vector<TRectI> DamagedBlocks(const std::vector<TRectI>& Damage, int Width, int Height);
// The same, appended to Out, with Marks as the grid's working memory.
void AddDamagedBlocks(const std::vector<TRectI>& Damage, int Width, int Height, std::vector<std::uint8_t>& Marks,
                      std::vector<TRectI>& Out);

// One event to its handler (the menu panel first for mouse events while the
// menu is open; keys and text always to the form).
void DispatchEvent(const TInputEvent& Event);
// Every waiting event, until none is left or the loop ended.
void DrainEvents();
// One frame: GameIdle while the frame loop runs, then the present.
void RunFrame();
// Presents what changed since the last present (nothing when nothing did).
void PresentScene();
// The loop: until QuitGame ends it.
void RunEventLoop();
// One turn of the loop (drain, frame when due, else wait); for tests.
void LoopStep();

}  // namespace q
