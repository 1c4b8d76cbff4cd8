// A recording display for the window's tests: events are pushed by the test,
// presents are counted with their rectangles, error boxes are only recorded,
// and time is the test's own: NowMs reads the fake clock and WaitUntil moves
// it to the deadline (at once, unless events are waiting). The frame timer
// can read the same clock (UseForFrameTimer), in microseconds.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Display.h"
#include "services/u_HiTimer.h"

namespace qt {

class TFakeDisplay : public q::IDisplay {
 public:
  TFakeDisplay() { q::SetDisplay(this); }
  ~TFakeDisplay() override {
    if (q::Display() == this) q::SetDisplay(nullptr);
    if (ClockOwner() == this) {
      ClockOwner() = nullptr;
      q::SetHiTimerSource(nullptr);
    }
  }
  TFakeDisplay(const TFakeDisplay&) = delete;
  TFakeDisplay& operator=(const TFakeDisplay&) = delete;

  // --- what the test sets ---
  int ScreenW = 1024, ScreenH = 768, Depth = 24;
  bool HasMode800x600 = true;
  std::deque<q::TInputEvent> Events;
  std::uint64_t NowUs = 1'000'000;  // the fake monotonic clock
  // WaitUntil wakes this late after the deadline (a real sleep overshoots).
  std::uint64_t OvershootUs = 0;
  // Called at each WaitUntil before time moves (a test may push events there).
  std::function<void(TFakeDisplay&, std::uint64_t Deadline)> OnWait;

  // --- what the game did ---
  bool SplashShown = false, SplashClosed = false;
  int SplashLeft = 0, SplashTop = 0, SplashW = 0, SplashH = 0;
  bool WindowCreated = false, WindowShown = false, FullscreenOn = false, TextInputOn = false;
  std::string Title;
  int CursorIndex = -1;
  std::vector<int> CursorPicturesSet;
  bool IconSet = false;
  int Presents = 0;
  std::vector<std::vector<q::TRectI>> PresentedRects;
  std::vector<std::pair<std::string, std::string>> ErrorBoxes;
  std::uint64_t Waits = 0;

  void Push(q::TInputEvent E) { Events.push_back(std::move(E)); }
  void PushMouse(q::TInputEvent::TKind K, int X, int Y) {
    q::TInputEvent e;
    e.Kind = K;
    e.X = X;
    e.Y = Y;
    Push(e);
  }
  void PushKey(std::uint16_t Key, bool Up = false) {
    q::TInputEvent e;
    e.Kind = Up ? q::TInputEvent::KeyUp : q::TInputEvent::KeyDown;
    e.Key = Key;
    Push(e);
  }
  void PushText(const std::string& T) {
    q::TInputEvent e;
    e.Kind = q::TInputEvent::TextInput;
    e.Text = T;
    Push(e);
  }
  void PushQuit() {
    q::TInputEvent e;
    e.Kind = q::TInputEvent::Quit;
    Push(e);
  }

  // The frame timer reads this display's clock (nanosecond counter).
  void UseForFrameTimer() {
    ClockOwner() = this;
    static const q::THiTimerSource src{
        [](std::int64_t& f) {
          f = 1'000'000'000;
          return true;
        },
        [] { return static_cast<std::int64_t>(ClockOwner() ? ClockOwner()->NowUs * 1000 : 0); },
        [] { return static_cast<std::uint32_t>(ClockOwner() ? ClockOwner()->NowUs / 1000 : 0); }};
    q::SetHiTimerSource(&src);
  }

  // --- IDisplay ---
  int ScreenWidth() override { return ScreenW; }
  int ScreenHeight() override { return ScreenH; }
  int ColorDepth() override { return Depth; }
  bool DisplayModeExists(int W, int H) override { return HasMode800x600 && W <= ScreenW && H <= ScreenH; }
  void ShowSplash(const q::TBitmap32& P, int L, int T) override {
    SplashShown = true;
    SplashLeft = L;
    SplashTop = T;
    SplashW = P.Width();
    SplashH = P.Height();
  }
  void CloseSplash() override { SplashClosed = true; }
  void CreateMainWindow(const std::string& T, int, int) override {
    WindowCreated = true;
    Title = T;
  }
  void ShowMainWindow() override { WindowShown = true; }
  void HideMainWindow() override { WindowShown = false; }
  bool MainWindowShown() override { return WindowShown; }
  void SetFullscreen(bool On) override { FullscreenOn = On; }
  void SetWindowIcon(const q::TBitmap32&) override { IconSet = true; }
  void SetCursorPicture(int Index, const q::TBitmap32&, int, int) override { CursorPicturesSet.push_back(Index); }
  void SetCursor(int Index) override { CursorIndex = Index; }
  void Present(const q::TBitmap32&, const q::TOverlay&, const std::vector<q::TRectI>& Dirty) override {
    ++Presents;
    PresentedRects.push_back(Dirty);
  }
  bool PollEvent(q::TInputEvent& E) override {
    if (Events.empty()) return false;
    E = Events.front();
    Events.pop_front();
    return true;
  }
  void WaitUntil(std::uint64_t DeadlineMs) override {
    ++Waits;
    if (OnWait) OnWait(*this, DeadlineMs);
    if (!Events.empty()) return;
    if (DeadlineMs * 1000 > NowUs) NowUs = DeadlineMs * 1000 + OvershootUs;
  }
  std::uint64_t NowMs() override { return NowUs / 1000; }
  void SetTextInput(bool On) override { TextInputOn = On; }
  void ShowErrorBox(const std::string& T, const std::string& X) override { ErrorBoxes.emplace_back(T, X); }

 private:
  static TFakeDisplay*& ClockOwner() {
    static TFakeDisplay* owner = nullptr;
    return owner;
  }
};

}  // namespace qt
