// The monkey: the whole game in-process through the real event loop (fake
// display, the fake clock moving to each frame's deadline at once, so frames
// run far faster than real time), with random mouse moves, clicks of all
// three buttons, wheel turns and keys (H, S, Backspace, P, Esc, I, letters
// with their typed text, Enter, Space, Tab) pushed into the loop, run after
// run over every shipped layout and every mode (set through GAME.CFG before
// each start). Nothing may be reported, no message box shown, and the memory
// must stay flat: the resident size (/proc/self/statm), the bytes the
// bitmaps' pixels hold and, under AddressSanitizer, the bytes in use and the
// bytes its allocator has taken for the heap are sampled every SampleEvery
// frames after a warm-up. The leak checker runs at the program's end.
//
// QUILLORY_MONKEY_FRAMES sets the frames (default 20,000 in 36 runs: every
// mode twice, every layout at least twice; the first 18 are the warm-up);
// `make monkey` runs 100,000 frames in 252 runs (every layout in every mode).
// The long sessions, QUILLORY_MONKEY_LONG_FRAMES (6,000 by default, 100,000
// in `make monkey`), are a warm-up session and two long ones, checked the
// same way within the sessions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "app/Startup.h"
#include "game/u_MahJonggFiles.h"
#include "menus/u_Global.h"
#include "platform/Bitmap32.h"
#include "platform/FileSys.h"
#include "services/u_Encrypt.h"
#include "tests/test_app_support.h"

#if defined(__SANITIZE_ADDRESS__)
// The memory figures need a steady resident size: AddressSanitizer's
// quarantine (256 MB of freed blocks, filled and emptied as the game frees
// pictures) swings it by megabytes, so this program runs without it unless
// ASAN_OPTIONS says otherwise. Freed memory is still poisoned until it is
// reused; `ASAN_OPTIONS=quarantine_size_mb=256 make monkey` runs the monkey
// with the full quarantine (its resident size then includes the quarantine).
// Nor does its allocator hand free heap pages back to the system (by default
// every 5 s): the resident size outside the heap would drop by megabytes at
// each release and hide a real rise.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=0:allocator_release_to_os_interval_ms=-1";
}
// The sanitizer runtime's count of the bytes the program holds (freed
// blocks waiting in the quarantine not included), and of the bytes its
// allocator has taken from the system for the heap (in use, or freed and
// kept for reuse: it gives none back).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" std::size_t __sanitizer_get_heap_size();
#define QT_HEAP_BYTES() static_cast<long>(__sanitizer_get_current_allocated_bytes())
#define QT_HEAP_MAPPED() static_cast<long>(__sanitizer_get_heap_size())
constexpr bool HeapCounted = true;
#endif
#ifndef QT_HEAP_BYTES
#define QT_HEAP_BYTES() 0L
#define QT_HEAP_MAPPED() 0L
constexpr bool HeapCounted = false;
#endif

using namespace q;
namespace fs = std::filesystem;

namespace qt {
namespace {

const std::string ExeFolder = fs::path(QUILLORY_DATA_DIR).parent_path().string();
constexpr int Modes = 18;
// The letter keys of the play screen (virtual-key numbers are the capitals).
constexpr std::uint16_t KeyH = 'H', KeyI = 'I', KeyP = 'P', KeyS = 'S';
constexpr std::uint64_t SampleEvery = 250;

std::vector<std::string> ShippedLayouts() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(QUILLORY_DATA_DIR) / "LAYOUTS", ec)) {
    const std::string f = e.path().filename().string();
    if (f.size() > 4 && f.substr(f.size() - 4) == ".lyb") names.push_back(f.substr(0, f.size() - 4));
  }
  std::sort(names.begin(), names.end());
  return names;
}

long ResidentBytes() {
  std::ifstream f("/proc/self/statm");
  long size = 0, resident = 0;
  f >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

long EnvLong(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// One random action per frame.
struct TMonkey {
  std::mt19937 Rnd;
  std::vector<std::uint16_t> Held;  // keys down, released a few frames later
  int X = 400, Y = 300;
  long Actions = 0;

  explicit TMonkey(std::uint32_t Seed) : Rnd(Seed) {}
  int Pick(int N) { return static_cast<int>(Rnd() % static_cast<std::uint32_t>(N)); }

  void Key(TFakeDisplay& d, std::uint16_t K) {
    d.PushKey(K);
    Held.push_back(K);
  }

  // The quit question is answered with Esc (a long session stays one).
  bool StayInSession = false;

  void Act(TFakeDisplay& d) {
    ++Actions;
    if (StayInSession && MenuOpen && MenuScreen == 99) {
      d.PushKey(VK_ESCAPE);
      d.PushKey(VK_ESCAPE, true);
      return;
    }
    if (!Held.empty() && Pick(3) == 0) {
      d.PushKey(Held.front(), true);
      Held.erase(Held.begin());
    }
    const int what = Pick(100);
    if (what < 40) {  // a move, mostly near the last point
      if (Pick(4) == 0) {
        X = Pick(800);
        Y = Pick(600);
      } else {
        X = std::clamp(X + Pick(81) - 40, -5, 805);
        Y = std::clamp(Y + Pick(81) - 40, -5, 605);
      }
      d.PushMouse(TInputEvent::MouseMove, X, Y);
    } else if (what < 62) {  // a click of one of the three buttons (mostly the left)
      const int b = Pick(10);
      TInputEvent e;
      e.X = X;
      e.Y = Y;
      e.Button = b < 7 ? mbLeft : b < 9 ? mbRight : mbMiddle;
      e.Kind = TInputEvent::MouseButtonDown;
      d.Push(e);
      e.Kind = TInputEvent::MouseButtonUp;
      if (Pick(8) == 0) e.X += Pick(21) - 10;  // released a little apart
      d.Push(e);
    } else if (what < 65) {
      TInputEvent e;
      e.Kind = TInputEvent::MouseWheel;
      e.X = X;
      e.Y = Y;
      e.WheelDelta = Pick(2) ? 120 : -120;
      d.Push(e);
    } else if (what < 66) {
      TInputEvent e;
      e.Kind = Pick(2) ? TInputEvent::MouseLeave : TInputEvent::Exposed;
      d.Push(e);
    } else if (what < 88) {  // the game's keys
      static const std::uint16_t keys[] = {KeyH, KeyS, VK_BACK, KeyP, VK_ESCAPE, KeyI, VK_RETURN, VK_SPACE, VK_TAB};
      static const int weights[] = {5, 3, 4, 3, 3, 2, 3, 1, 1};
      int w = Pick(25);
      std::size_t i = 0;
      while (w >= weights[i]) w -= weights[i++];
      Key(d, keys[i]);
    } else if (what < 96) {  // a letter, with its typed text
      const char c = static_cast<char>('A' + Pick(26));
      Key(d, static_cast<std::uint16_t>(c));
      d.PushText(std::string(1, Pick(2) ? c : static_cast<char>(c + 32)));
    } else if (what < 97) {  // an umlaut or a character a name refuses
      static const char* const texts[] = {"\xE4", "\xDF", "!", "\x7F", "\xFF", "  "};
      d.PushText(texts[Pick(6)]);
    }
    // else: a frame without input
  }
};

struct TMemorySample {
  std::uint64_t Frame;
  long Resident, Heap, Pixels, HeapMapped;
  // What the memory checks compare (see the end of the monkey).
  long HeapLessPictures() const { return Heap - Pixels; }
  long ResidentOutsideHeap() const { return HeapCounted ? Resident - HeapMapped : Resident; }
};

TMemorySample SampleMemory(std::uint64_t Frame) {
  return {Frame, ResidentBytes(), QT_HEAP_BYTES(), static_cast<long>(TBitmap32::PixelBytesInUse()), QT_HEAP_MAPPED()};
}

class MonkeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xdg = dir.Path() / "xdg";
    fs::create_directories(UserDir());
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    ::setenv("LANG", "en_GB.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
  }
  void TearDown() override {
    ResetMahJonggView();
    ::unsetenv("XDG_DATA_HOME");
  }
  fs::path UserDir() const { return xdg / "Kiru" / "Quillory"; }
  std::string UserFolderName() const { return xdg.string() + "\\Kiru\\Quillory\\"; }

  // GAME.CFG naming the layout and the mode of the next start; no saved game.
  void PrepareRun(const std::string& Layout, int Mode) {
    ResetEverything();
    InitGameDefaults();
    LayoutName = Layout;
    GameMode = static_cast<std::uint8_t>(Mode);
    PlayerName = "Monkey";
    const TStringList lines = EncodeGameConfig();
    SaveScrambledLines(UserFolderName() + GameConfigName, sdScramble, lines, ScrambleKey);
    fs::remove(UserDir() / "SAVED" / "LASTGAME.SVE");
    ResetEverything();
  }

  void Pass(long Frames, long Runs, long WarmRuns, bool LongSessions);

  TScratchDir dir;
  fs::path xdg;
};

// One pass of the monkey: Runs starts of the game sharing Frames frames, the
// first WarmRuns of them unsampled. Short sessions must see every layout and
// every mode; long ones stay in their session to its end.
void MonkeyTest::Pass(long frames, long runs, long warmRuns, bool LongSessions) {
  const std::vector<std::string> layouts = ShippedLayouts();
  ASSERT_GE(layouts.size(), 14u);
  ASSERT_GT(runs, warmRuns);

  std::uint64_t totalFrames = 0;
  long totalActions = 0, started = 0, quitByMonkey = 0, playFrames = 0, menuFrames = 0, gamesOver = 0;
  std::set<std::string> layoutsSeen;
  std::set<int> modesSeen;
  std::vector<TMemorySample> samples;
  std::vector<long> heapAfterRun;
  // Room for every sample from the start: the records' own growth stays out
  // of the heap they measure.
  samples.reserve(static_cast<std::size_t>(frames) / SampleEvery + static_cast<std::size_t>(runs) + 16);
  heapAfterRun.reserve(static_cast<std::size_t>(runs));
  for (long r = 0; r < runs; ++r) {
    // Combination r: mode r mod 18, layout (mode + r / 18) mod the layouts:
    // 18 runs give every mode and every layout, 18 x layouts runs every pair.
    const int mode = static_cast<int>(r % Modes);
    const std::string& layout = layouts[static_cast<std::size_t>((mode + r / Modes) % static_cast<long>(layouts.size()))];
    const std::string where = layout + " mode " + std::to_string(mode) + " run " + std::to_string(r);
    SCOPED_TRACE(where);
    // Every run's start on standard error (a sanitizer report ends the
    // program before the test can name the run).
    std::fprintf(stderr, "monkey run: %s\n", where.c_str());
    PrepareRun(layout, mode);
    TFakeDisplay display;
    display.UseForFrameTimer();
    StartupOptions = TStartupOptions{true, static_cast<std::uint32_t>(7000 + r)};
    TMonkey monkey(static_cast<std::uint32_t>(r * 2654435761u + 17u));
    monkey.StayInSession = LongSessions;
    // The frames still to run shared among the runs left (a run the monkey
    // ended through the menu's quit leaves its frames to the others).
    const std::uint64_t owed = static_cast<std::uint64_t>(frames) > totalFrames ? frames - totalFrames : 0;
    const std::uint64_t perRun = std::max<std::uint64_t>(1, owed / static_cast<std::uint64_t>(runs - r));
    std::uint64_t lastFrame = ~0ull, waits = 0;
    bool quitPushed = false, firstFrame = true;
    display.OnWait = [&](TFakeDisplay& d, std::uint64_t) {
      ++waits;
      if (waits > perRun * 20 + 100000) {  // the run does not end: give up
        if (!quitPushed) d.PushQuit();
        quitPushed = true;
        return;
      }
      if (LoopState.FramesRun == lastFrame) return;  // one action per frame
      lastFrame = LoopState.FramesRun;
      d.PresentedRects.clear();  // the fake's record, not the game's memory
      if (firstFrame) {
        firstFrame = false;
        layoutsSeen.insert(LayoutName);
        modesSeen.insert(GameMode);
      }
      const std::uint64_t frame = totalFrames + LoopState.FramesRun;
      // A long session is sampled once its first fifth has filled what a
      // session fills (menu screens, text layouts, the first game's lists).
      if (r >= warmRuns && frame % SampleEvery == 0 && (!LongSessions || LoopState.FramesRun >= perRun / 5))
        samples.push_back(SampleMemory(frame));
      (MenuOpen ? menuFrames : playFrames) += 1;
      if (LoopState.FramesRun >= perRun) {
        if (!quitPushed) d.PushQuit();
        quitPushed = true;
        return;
      }
      monkey.Act(d);
    };
    const int rc = RunQuillory(ExeFolder);
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(quitPushed && waits > perRun * 20 + 100000) << "the run did not end when asked";
    started += MainState.Created;
    if (!quitPushed) ++quitByMonkey;  // the monkey found the menu's quit
    if (GameState == gsGameOver) ++gamesOver;
    totalFrames += LoopState.FramesRun;
    totalActions += monkey.Actions;
    for (const std::string& p : ReportedProblems()) ADD_FAILURE() << "reported: " << p;
    for (const auto& [title, text] : display.ErrorBoxes) ADD_FAILURE() << "message box: " << title << ": " << text;
    if (::testing::Test::HasFailure()) break;
    ResetEverything();
    if (r >= warmRuns) heapAfterRun.push_back(QT_HEAP_BYTES());
  }

  if (std::getenv("QUILLORY_MONKEY_SAMPLES")) {
    for (const TMemorySample& m : samples)
      std::printf("sample %llu resident %ld heap %ld pixels %ld heap mapped %ld\n",
                  static_cast<unsigned long long>(m.Frame), m.Resident, m.Heap, m.Pixels, m.HeapMapped);
    for (long h : heapAfterRun) std::printf("after run %ld\n", h);
  }
  // Growth over the run after the warm-up, like held against like. The heap
  // and the resident size swing by megabytes with the pictures of the
  // moment: the snapshots, the work bitmap at the size of the last repair,
  // the menu panel's bitmaps at the size of the screen last shown. Which of
  // them are held, and how large, follows the monkey's path, not the frames
  // played: the lowest heap of a first fifth that caught the quit screen
  // (a small panel and picture) lay 1.7 MB below every sample of the last
  // fifth with nothing growing. So the pictures are counted apart
  // (TBitmap32::PixelBytesInUse), and each fifth's value is
  // - the heap less the pictures, at its lowest: lists, strings, text
  //   layouts, the libraries' caches (it swings by 0.4 MB at most);
  // - the pictures at their highest;
  // - the resident size less the sanitizer's heap, at its lowest: the code
  //   and the libraries' pages, the sanitizer's shadow and stack store. The
  //   sanitizer's allocator keeps the memory of every freed small block for
  //   blocks of its size class and never gives it back, so its heap grows
  //   with the mix of sizes the pictures have had (by 1.4 MB over 100,000
  //   frames, 2 MB over 500,000) while what is in use there is counted
  //   above. Without the sanitizer: the whole resident size.
  // The first fifth's against the last fifth's; and the heap in use after
  // each run's end (every run frees the same, pictures included), the last
  // against the first.
  auto fifthsGrowth = [&](auto Value, bool Highest) {
    if (samples.size() < 2) return 0L;
    const std::size_t k = std::max<std::size_t>(1, samples.size() / 5);
    auto pick = [&](long a, long b) { return Highest ? std::max(a, b) : std::min(a, b); };
    long first = Value(samples.front()), last = Value(samples.back());
    for (std::size_t i = 0; i < k; ++i) {
      first = pick(first, Value(samples[i]));
      last = pick(last, Value(samples[samples.size() - 1 - i]));
    }
    return last - first;
  };
  const long growthHeap = fifthsGrowth([](const TMemorySample& m) { return m.HeapLessPictures(); }, false);
  const long growthPictures = fifthsGrowth([](const TMemorySample& m) { return m.Pixels; }, true);
  const long growthResident = fifthsGrowth([](const TMemorySample& m) { return m.ResidentOutsideHeap(); }, false);
  const long growthAfterRuns = heapAfterRun.size() >= 2 ? heapAfterRun.back() - heapAfterRun.front() : 0;
  const auto mb = [&](long (*Value)(const TMemorySample&)) {
    return samples.empty() ? 0.0 : static_cast<double>(Value(samples.front())) / 1e6;
  };
  std::printf(
      "monkey: %ld runs, %llu frames (%ld in play, %ld behind the menu), %ld actions, %ld started, %ld ended by the "
      "menu's quit, %ld games over; %zu layouts and %zu modes seen; memory over %zu samples after %ld warm-up runs: "
      "resident at the first %.1f MB",
      runs, static_cast<unsigned long long>(totalFrames), playFrames, menuFrames, totalActions, started, quitByMonkey,
      gamesOver, layoutsSeen.size(), modesSeen.size(), samples.size(), warmRuns,
      mb([](const TMemorySample& m) { return m.Resident; }));
  if (HeapCounted)
    std::printf(" (%.1f MB outside the heap)", mb([](const TMemorySample& m) { return m.ResidentOutsideHeap(); }));
  std::printf(", growth %ld bytes; pictures at the first %.1f MB, growth of their peak %ld bytes", growthResident,
              mb([](const TMemorySample& m) { return m.Pixels; }), growthPictures);
  if (HeapCounted)
    std::printf("; heap in use less the pictures at the first %.1f MB, growth %ld bytes; heap after each run's end "
                "%.1f MB, growth %ld bytes",
                mb([](const TMemorySample& m) { return m.HeapLessPictures(); }), growthHeap,
                heapAfterRun.empty() ? 0.0 : static_cast<double>(heapAfterRun.front()) / 1e6, growthAfterRuns);
  std::printf("\n");
  RecordProperty("frames", static_cast<int>(totalFrames));
  EXPECT_EQ(started, runs);
  EXPECT_GE(totalFrames, static_cast<std::uint64_t>(frames) * 95 / 100);
  if (!LongSessions) {
    EXPECT_EQ(layoutsSeen.size(), layouts.size());
    EXPECT_EQ(modesSeen.size(), static_cast<std::size_t>(Modes));
  }
  // The bounds from runs of this program, with the sanitizer's allocator
  // keeping its free pages (growth after the warm-up over 20,000 frames /
  // 100,000 / 500,000, in 36 / 252 / 252 short sessions, and in two long
  // sessions of the same frames): heap less the pictures +2 kB / +22 kB /
  // +29 kB, long -4 kB / +14 kB / -8 kB; after each run's end -2 kB /
  // +11 kB / +31 kB (the glyph caches of cairo, pixman and FreeType
  // filling); the pictures' peak +0.2 MB / 0 / -1.3 MB, long +0.2 MB /
  // +0.2 MB / +1.3 MB (the rarest combinations of snapshots and panels lie
  // 1.7 MB apart); resident outside the heap +0.45 MB / +1.5 MB / +2.5 MB,
  // long +0.25 MB / +0.47 MB / +1.75 MB, rising slowly with each new code
  // path (the sanitizer's record of every allocating call stack among it).
  // A list or a cache that grows with play shows in the heap at once: it is
  // held to a quarter of a megabyte, the pictures' peak to 2 MB and the
  // resident size to 3 MB over 100,000 frames or more (2 MB in the short
  // runs).
  EXPECT_LT(growthResident, frames >= 100000 ? 3L << 20 : 2L << 20);
  EXPECT_LT(growthPictures, 2L << 20);
  if (HeapCounted) {
    EXPECT_LT(growthHeap, 256L << 10);
    EXPECT_LT(growthAfterRuns, 256L << 10);
  }
}

// Every layout in every mode, in many short sessions. The warm-up: every
// mode once (the first start of each screen, layout and mode fills caches of
// the libraries and of the sanitizer itself).
TEST_F(MonkeyTest, RandomInputOverEveryLayoutAndMode) {
  const long frames = EnvLong("QUILLORY_MONKEY_FRAMES", 20000);
  const long everyPair = static_cast<long>(ShippedLayouts().size()) * Modes;
  const long runs = EnvLong("QUILLORY_MONKEY_RUNS", frames >= 100000 ? everyPair : 2 * Modes);
  Pass(frames, runs, std::max(1L, std::min(runs / 2, static_cast<long>(Modes))), false);
}

// Memory that grows during one session and is freed at its exit shows only
// within a session: a warm-up session, then two long ones of the same
// frames, sampled throughout (QUILLORY_MONKEY_LONG_FRAMES, 6,000 by default,
// shared by the three).
TEST_F(MonkeyTest, LongSessions) { Pass(EnvLong("QUILLORY_MONKEY_LONG_FRAMES", 6000), 3, 1, true); }

// A damaged high-score file (here one of another per-user folder, garbage
// under this folder's key, with one line of its own still readable) is
// reported once: the exit writes it anew with the entries that read well, and
// the next start reads it without a report. A file that a record rewrote in
// the meantime is left as the record wrote it.
TEST(DamagedHiScores, AreWrittenAnewAtExitKeepingWhatReadWell) {
  TScratchDir dir;
  ResetEverything();
  fs::create_directories(dir.Path() / "user" / "HISCORE");
  UserFolder = (dir.Path() / "user").string() + "/";
  TStringList lines = EncodeHiScores(THiScoreTable{}, THiScoreNames{});
  lines[0] = "900";
  lines[1] = "Zoe";
  for (std::size_t i = 2; i < lines.size(); ++i) lines[i] = i % 2 ? "\x01\x02" : "\x9Dq";  // garbage
  SaveScrambledLines(HiScoreFileName("Lay"), sdScramble, lines, ScrambleKey);
  SaveScrambledLines(HiScoreFileName("Other"), sdScramble, {"x"}, ScrambleKey);
  LoadHiScores("Lay", false);
  LoadHiScores("Other", true);
  ASSERT_EQ(ReportedProblems().size(), 2u);
  EXPECT_EQ(StoredHiScores[0][0], 0) << "Other's table";
  // A record rewrites Other's file before the exit.
  HiScoreRecord.HiScores[3][1] = 77;
  HiScoreRecord.InUseHiScoreNames[3][1] = "Kim";
  LayoutName = "Other";
  SaveHiScores();
  SaveUnsavedHiScores();  // the exit
  EXPECT_EQ(ReportedProblems().size(), 2u);
  ClearReportedProblems();
  LoadHiScores("Lay", false);
  LoadHiScores("Other", false);
  EXPECT_TRUE(ReportedProblems().empty()) << ReportedProblems().front();
  EXPECT_EQ(StoredHiScores[3][1], 77);
  EXPECT_EQ(HiScoreNames[3][1], "Kim");
  LoadHiScores("Lay", false);
  EXPECT_EQ(StoredHiScores[0][0], 900);
  EXPECT_EQ(HiScoreNames[0][0], "Zoe");
  EXPECT_EQ(StoredHiScores[0][1], 0);
  TStringList back;
  LoadScrambledLines(HiScoreFileName("Lay"), sdUnscramble, back, ScrambleKey);
  EXPECT_EQ(back.size(), 108u);
  ResetEverything();
}

}  // namespace
}  // namespace qt
