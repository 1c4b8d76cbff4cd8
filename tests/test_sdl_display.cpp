// The SDL window layer under SDL's dummy video driver: the window made hidden,
// the scene and the overlay presented into the window surface, full-screen
// scaling, SDL events read back as the game's events, the wait, the splash and
// the system checks.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/SdlDisplay.h"
#include "platform/SdlSystem.h"

namespace {

using q::TBitmap32;
using q::TInputEvent;
using q::TOverlay;
using q::TRectI;

// A scene whose every pixel is different, with alpha bytes that must not show.
TBitmap32 PatternScene() {
  // Red is x, green is y and blue their sum, each modulo 256: (300, 5) gives 44, 5, 49. Alpha
  // stays at 127 or below, so a present that copied it would not match the opaque colours
  // expected.
  TBitmap32 b(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      b.SetPixel(x, y, static_cast<q::TColor32>(((x * 7 + y) & 0x7F) << 24 | (x & 0xFF) << 16 | (y & 0xFF) << 8 |
                                                ((x + y) & 0xFF)));
  return b;
}

// Reads one pixel back from the window surface as an opaque colour. It takes 4 bytes per pixel for
// granted. Without a surface it records a failure and returns 0, which no opaque colour equals.
std::uint32_t SurfacePixel(SDL_Window* w, int x, int y) {
  SDL_Surface* s = SDL_GetWindowSurface(w);
  EXPECT_NE(s, nullptr);
  if (s == nullptr) return 0;
  // The pitch is in bytes and may exceed the width times 4, so rows are stepped by it and not by
  // the width.
  const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
  std::uint32_t p = 0;
  std::memcpy(&p, row + x * 4, 4);
  Uint8 r = 0, g = 0, b = 0;
  // Going through the surface's own format keeps the result independent of the channel order SDL
  // chose.
  SDL_GetRGB(p, s->format, &r, &g, &b);
  return 0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
}

class SdlDisplayTest : public ::testing::Test {
 protected:
  // The display is a member and already exists when this runs, so the video driver has to be
  // chosen before the test starts. On any other driver the test stops here.
  void SetUp() override {
    ASSERT_TRUE(d.Available()) << SDL_GetError();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "dummy");
  }
  // Creating a window queues events of its own; they are dropped so that Through later returns
  // only what the test pushed.
  void MakeWindow() {
    d.CreateMainWindow("Quillory", 800, 600);
    ASSERT_NE(d.MainWindow(), nullptr);
    Drain();
  }
  // Pumping first moves what the driver still holds into the queue; flushing alone would let it
  // turn up later.
  void Drain() {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  // SDL events name their window by this id, and the display drops those that carry a foreign one,
  // so pushed window, mouse and key events need it.
  Uint32 MainId() { return SDL_GetWindowID(d.MainWindow()); }
  // Pushes one SDL event and reads the game's events it gives.
  std::vector<TInputEvent> Through(SDL_Event e) {
    // SDL_PushEvent returns 1 when the event was queued. After that the queue is read until it is
    // empty, so an event the game ignores gives an empty list.
    EXPECT_EQ(SDL_PushEvent(&e), 1);
    std::vector<TInputEvent> out;
    TInputEvent ev;
    while (d.PollEvent(ev)) out.push_back(ev);
    return out;
  }
  q::TSdlDisplay d;
};

TEST_F(SdlDisplayTest, QueriesComeFromTheDesktop) {
  SDL_DisplayMode m;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &m), 0);
  EXPECT_EQ(d.ScreenWidth(), m.w);
  EXPECT_EQ(d.ScreenHeight(), m.h);
  EXPECT_EQ(d.ColorDepth(), static_cast<int>(SDL_BITSPERPIXEL(m.format)));
  EXPECT_TRUE(d.DisplayModeExists(800, 600));
  EXPECT_TRUE(d.DisplayModeExists(m.w, m.h));
  // One pixel more than the desktop in either direction is enough for a no.
  EXPECT_FALSE(d.DisplayModeExists(m.w + 1, 600));
  EXPECT_FALSE(d.DisplayModeExists(800, m.h + 1));
}

TEST_F(SdlDisplayTest, MainWindowIsMadeHiddenAndShownOnRequest) {
  MakeWindow();
  // The SDL flag is read next to MainWindowShown, so the display's own answer and the real window
  // state cannot drift apart unnoticed.
  EXPECT_NE(SDL_GetWindowFlags(d.MainWindow()) & SDL_WINDOW_HIDDEN, 0u);
  EXPECT_FALSE(d.MainWindowShown());
  int w = 0, h = 0;
  SDL_GetWindowSize(d.MainWindow(), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_STREQ(SDL_GetWindowTitle(d.MainWindow()), "Quillory");
  d.ShowMainWindow();
  EXPECT_TRUE(d.MainWindowShown());
  EXPECT_EQ(SDL_GetWindowFlags(d.MainWindow()) & SDL_WINDOW_HIDDEN, 0u);
  d.HideMainWindow();
  EXPECT_FALSE(d.MainWindowShown());
}

TEST_F(SdlDisplayTest, PresentShowsTheSceneRgbAndBlendsTheOverlayByItsAlpha) {
  MakeWindow();
  d.ShowMainWindow();
  const TBitmap32 scene = PatternScene();
  // Kept to prove at the end that blending the overlay leaves the caller's bitmap as it was.
  const TBitmap32 before = scene;
  TBitmap32 panel(100, 50);
  panel.Clear(q::Color32(200, 10, 30, 255));
  for (int y = 0; y < 50; ++y) {
    panel.SetPixel(0, y, q::Color32(255, 255, 255, 0));   // transparent column
    panel.SetPixel(1, y, q::Color32(255, 255, 255, 128));  // half
  }
  d.Present(scene, TOverlay{&panel, 10, 20}, {});
  // This first present names no rectangles, yet the whole scene is updated.
  ASSERT_EQ(d.LastUpdatedRects().size(), 1u);
  EXPECT_EQ(d.LastUpdatedRects()[0], (TRectI{0, 0, 800, 600}));
  // The scene's colour, its alpha byte ignored.
  for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {5, 300}, {400, 19}, {110, 20}, {9, 40}})
    EXPECT_EQ(SurfacePixel(d.MainWindow(), x, y), scene.Pixel(x, y) | 0xFF000000u) << x << "," << y;
  // The panel covers where it is opaque, leaves the scene where alpha is 0
  // and mixes at alpha 128: d + Div255((s - d) * 128).
  EXPECT_EQ(SurfacePixel(d.MainWindow(), 12, 20), q::Color32(200, 10, 30));
  // The last panel pixel: 10 + 100 - 1 = 109 and 20 + 50 - 1 = 69. Position (110, 20), checked
  // above, is already scene again.
  EXPECT_EQ(SurfacePixel(d.MainWindow(), 109, 69), q::Color32(200, 10, 30));
  // Window column 10 is panel column 0, the one with alpha 0.
  EXPECT_EQ(SurfacePixel(d.MainWindow(), 10, 30), scene.Pixel(10, 30) | 0xFF000000u);
  const q::TColor32 under = scene.Pixel(11, 33);
  auto mix = [](int s, int dd) { return static_cast<std::uint8_t>(dd + q::Div255((s - dd) * 128)); };
  // Window column 11 is panel column 1 with alpha 128. Red there: the scene has 11, (255 - 11) *
  // 128 = 31232, Div255 gives 122, and the result is 133.
  EXPECT_EQ(SurfacePixel(d.MainWindow(), 11, 33),
            q::Color32(mix(255, q::RedOf(under)), mix(255, q::GreenOf(under)), mix(255, q::BlueOf(under))));
  // The scene bitmap itself was not drawn into.
  EXPECT_TRUE(std::memcmp(scene.Bits(), before.Bits(), 800u * 600u * 4u) == 0);
}

TEST_F(SdlDisplayTest, OnlyTheDirtyRectanglesAreUpdated) {
  MakeWindow();
  d.ShowMainWindow();
  TBitmap32 scene(800, 600);
  scene.Clear(q::Color32(1, 2, 3));
  d.Present(scene, {}, {});
  // The whole scene changes but only two rectangles are named, so the old colour must survive
  // everywhere else.
  scene.Clear(q::Color32(9, 9, 9));
  d.Present(scene, {}, {TRectI{100, 100, 120, 130}, TRectI{790, 590, 900, 700}});
  ASSERT_EQ(d.LastUpdatedRects().size(), 2u);
  EXPECT_EQ(d.LastUpdatedRects()[0], (TRectI{100, 100, 120, 130}));
  EXPECT_EQ(d.LastUpdatedRects()[1], (TRectI{790, 590, 800, 600}));  // cut to the scene
  EXPECT_EQ(SurfacePixel(d.MainWindow(), 100, 100), q::Color32(9, 9, 9));
  EXPECT_EQ(SurfacePixel(d.MainWindow(), 119, 129), q::Color32(9, 9, 9));
  // Right and bottom are exclusive: 119 belongs to the rectangle from 100 to 120, and 120 does
  // not.
  EXPECT_EQ(SurfacePixel(d.MainWindow(), 120, 129), q::Color32(1, 2, 3));
  EXPECT_EQ(SurfacePixel(d.MainWindow(), 0, 0), q::Color32(1, 2, 3));
  // A rectangle wholly outside the scene presents nothing.
  d.Present(scene, {}, {TRectI{900, 0, 950, 10}});
  EXPECT_TRUE(d.LastUpdatedRects().empty());
}

TEST_F(SdlDisplayTest, OverlayChangesAddTheirOldAndNewPlaces) {
  MakeWindow();
  d.ShowMainWindow();
  TBitmap32 scene(800, 600);
  scene.Clear(q::Color32(0, 0, 0));
  TBitmap32 panel(50, 40);
  panel.Clear(q::Color32(255, 255, 255));
  d.Present(scene, {}, {});
  // Naming a single pixel in the corner makes any further rectangle in the list the overlay's
  // doing.
  d.Present(scene, TOverlay{&panel, 300, 200}, {TRectI{0, 0, 1, 1}});
  ASSERT_EQ(d.LastUpdatedRects().size(), 2u);
  // The overlay's place follows the named rectangles: 300 + 50 and 200 + 40 give its exclusive
  // right and bottom.
  EXPECT_EQ(d.LastUpdatedRects()[1], (TRectI{300, 200, 350, 240}));
  EXPECT_EQ(SurfacePixel(d.MainWindow(), 320, 220), q::Color32(255, 255, 255));
  // The same overlay at the same place: only what is named.
  d.Present(scene, TOverlay{&panel, 300, 200}, {TRectI{0, 0, 1, 1}});
  EXPECT_EQ(d.LastUpdatedRects().size(), 1u);
  // Moved: the old place shows the scene again.
  d.Present(scene, TOverlay{&panel, 400, 200}, {TRectI{0, 0, 1, 1}});
  // The caller named neither place; the display remembers where the overlay was and restores the
  // scene there.
  EXPECT_EQ(SurfacePixel(d.MainWindow(), 320, 220), q::Color32(0, 0, 0));
  EXPECT_EQ(SurfacePixel(d.MainWindow(), 420, 220), q::Color32(255, 255, 255));
  // Gone.
  d.Present(scene, {}, {TRectI{0, 0, 1, 1}});
  // An overlay that is taken away also counts as a change of its last place.
  EXPECT_EQ(SurfacePixel(d.MainWindow(), 420, 220), q::Color32(0, 0, 0));
  // An exposed window is presented whole at the next present.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = MainId();
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  const auto evs = Through(e);
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_EQ(evs[0].Kind, TInputEvent::Exposed);
  // Only one pixel is named, but the exposure read by PollEvent makes this present cover
  // everything.
  d.Present(scene, {}, {TRectI{0, 0, 1, 1}});
  ASSERT_EQ(d.LastUpdatedRects().size(), 1u);
  EXPECT_EQ(d.LastUpdatedRects()[0], (TRectI{0, 0, 800, 600}));
}

// A window size and the part of it in which an 800 x 600 scene is expected, right and bottom
// exclusive.
struct TViewCase {
  int W, H;
  TRectI View;
};

// The smaller of the two ratios sets the scale and the rest is split into bars. For 1280 x 720 it
// is 720 / 600 = 1.2, so the view is 960 wide with (1280 - 960) / 2 = 160 on each side. An odd
// spare pixel, as at 801 x 600, goes to the right.
TEST(SceneView, FitsAndLetterboxes) {
  const TViewCase cases[] = {
      {800, 600, {0, 0, 800, 600}},      {1024, 768, {0, 0, 1024, 768}},  {1600, 1200, {0, 0, 1600, 1200}},
      {1280, 720, {160, 0, 1120, 720}},  {1920, 1080, {240, 0, 1680, 1080}},
      {1280, 1024, {0, 32, 1280, 992}},  {640, 480, {0, 0, 640, 480}},      {801, 600, {0, 0, 800, 600}},
  };
  for (const TViewCase& c : cases) EXPECT_EQ(q::SceneViewRect(800, 600, c.W, c.H), c.View) << c.W << "x" << c.H;
}

TEST(SceneView, DrawablePositionsMapBackToScenePixels) {
  const TRectI v{160, 0, 1120, 720};  // 1280 x 720, scale 1.2
  struct {
    int X, Y, SX, SY;
  } cases[] = {
      {160, 0, 0, 0},       {161, 1, 0, 0},      {162, 2, 1, 1},     {1119, 719, 799, 599},
      {1120, 720, 799, 599}, {0, 0, 0, 0},        {1279, 360, 799, 300}, {640, 360, 400, 300},
      {-5, -5, 0, 0},
  };
  // Positions are divided by the scale and rounded down: column 161 gives 1 / 1.2 = 0, column 162
  // gives 2 / 1.2 = 1. Those in the bars or outside the window go to the nearest scene edge, so
  // 1279 becomes 799.
  for (const auto& c : cases) {
    int sx = -1, sy = -1;
    q::DrawableToScene(v, 800, 600, c.X, c.Y, sx, sy);
    EXPECT_EQ(sx, c.SX) << c.X;
    EXPECT_EQ(sy, c.SY) << c.Y;
  }
  // Every scene pixel's window pixels map back to it.
  for (int p = 0; p < 800; ++p) {
    // Rounds p * 1.2 up. For p = 1 that is (960 + 799) / 800 = 2, so column 162, which maps back
    // to 1; rounding down would give 161, still part of scene column 0.
    const int wx = 160 + (p * 960 + 799) / 800;  // first window column of scene column p
    int sx = -1, sy = -1;
    q::DrawableToScene(v, 800, 600, wx, 0, sx, sy);
    EXPECT_EQ(sx, p);
  }
}

TEST(SceneView, PartialStretchesMatchTheWholeStretch) {
  const TBitmap32 scene = PatternScene();
  const TRectI view = q::SceneViewRect(800, 600, 1280, 720);
  q::TSceneStretch st;
  // Setup fixes scene size and view once; the runs below then differ only in the window rectangle
  // they fill.
  st.Setup(800, 600, view);
  // Both buffers start at 0, a value no scene pixel takes because those come out opaque. An
  // undrawn pixel is therefore easy to tell.
  std::vector<std::uint32_t> whole(1280u * 720u, 0), parts(1280u * 720u, 0);
  st.Run(scene, view, whole.data(), 1280);
  // A patchwork of rectangles covering the scene.
  for (int y = 0; y < 600; y += 75)
    for (int x = 0; x < 800; x += 100) {
      // Sixty-four pieces of 100 x 75. The buffers agree only if each piece is sampled by its
      // place in the whole view and the window rectangles leave no gap between pieces.
      const TRectI w = st.WindowRectOf({x, y, x + 100, y + 75});
      st.Run(scene, w, parts.data(), 1280);
    }
  EXPECT_TRUE(whole == parts);
  // The corners show the corner pixels exactly; the bars are not drawn.
  EXPECT_EQ(whole[160], scene.Pixel(0, 0) | 0xFF000000u);
  EXPECT_EQ(whole[719u * 1280u + 1119u], scene.Pixel(799, 599) | 0xFF000000u);
  // Columns 159 and 1120 are the bar pixels next to the view; Run must leave them for someone else
  // to clear.
  EXPECT_EQ(whole[159], 0u);
  EXPECT_EQ(whole[1120], 0u);
  // A changed rectangle's window rectangle covers every window pixel that changes.
  TBitmap32 changed = scene;
  for (int y = 300; y < 310; ++y)
    for (int x = 200; x < 230; ++x) changed.SetPixel(x, y, 0xFF123456u);
  std::vector<std::uint32_t> full2(1280u * 720u, 0);
  st.Run(changed, view, full2.data(), 1280);
  // The rectangle may be larger than needed but never smaller: a changed pixel outside it would
  // stay stale after a partial present.
  const TRectI w = st.WindowRectOf({200, 300, 230, 310});
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * 1280u + static_cast<std::size_t>(x);
      if (full2[i] != whole[i]) {
        EXPECT_TRUE(x >= w.Left && x < w.Right && y >= w.Top && y < w.Bottom) << x << "," << y;
      }
    }
}

TEST_F(SdlDisplayTest, FullScreenScalesTheSceneAndMapsTheMouseBack) {
  MakeWindow();
  d.ShowMainWindow();
  d.SetFullscreen(true);
  EXPECT_TRUE(d.Fullscreen());
  // Drops the window events that the switch may have queued, so that the mouse event below is read
  // alone.
  Drain();
  const TBitmap32 scene = PatternScene();
  d.Present(scene, {}, {});
  // Fetched again after the switch, as SDL makes a window's old surface invalid when the window
  // changes size.
  SDL_Surface* s = SDL_GetWindowSurface(d.MainWindow());
  ASSERT_NE(s, nullptr);
  SDL_DisplayMode m;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &m), 0);
  EXPECT_EQ(s->w, m.w);
  EXPECT_EQ(s->h, m.h);
  // Worked out from the surface's real size, so the test does not depend on the desktop the dummy
  // driver offers.
  const TRectI view = q::SceneViewRect(800, 600, s->w, s->h);
  EXPECT_EQ(d.SceneView(), view);
  EXPECT_EQ(SurfacePixel(d.MainWindow(), view.Left, view.Top), scene.Pixel(0, 0) | 0xFF000000u);
  EXPECT_EQ(SurfacePixel(d.MainWindow(), view.Right - 1, view.Bottom - 1), scene.Pixel(799, 599) | 0xFF000000u);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = MainId();
  // The middle of the view must be the middle of the scene at any scale; in a view 960 wide, 480 /
  // 1.2 = 400.
  e.motion.x = view.Left + view.Width() / 2;
  e.motion.y = view.Top + view.Height() / 2;
  auto evs = Through(e);
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_EQ(evs[0].X, 400);
  EXPECT_EQ(evs[0].Y, 300);
  // Back to the window: 1:1 again.
  d.SetFullscreen(false);
  Drain();
  d.Present(scene, {}, {});
  EXPECT_EQ(d.SceneView(), (TRectI{0, 0, 800, 600}));
  evs = Through(e);
  ASSERT_EQ(evs.size(), 1u);
  // The same SDL event now passes through unscaled. This needs the full-screen centre to lie
  // within the 800 scene columns, since positions past the edge are cut.
  EXPECT_EQ(evs[0].X, e.motion.x);
}

TEST_F(SdlDisplayTest, MouseEventsBecomeSceneEvents) {
  MakeWindow();
  d.ShowMainWindow();
  d.Present(TBitmap32(800, 600), {}, {});
  struct {
    Uint8 SdlButton;
    q::TMouseButton Button;
  } buttons[] = {{SDL_BUTTON_LEFT, q::mbLeft}, {SDL_BUTTON_RIGHT, q::mbRight}, {SDL_BUTTON_MIDDLE, q::mbMiddle}};
  for (const auto& b : buttons) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.windowID = MainId();
      e.button.button = b.SdlButton;
      e.button.x = 321;
      e.button.y = 123;
      const auto evs = Through(e);
      ASSERT_EQ(evs.size(), 1u);
      EXPECT_EQ(evs[0].Kind, type == SDL_MOUSEBUTTONDOWN ? TInputEvent::MouseButtonDown : TInputEvent::MouseButtonUp);
      EXPECT_EQ(evs[0].Button, b.Button);
      EXPECT_EQ(evs[0].X, 321);
      EXPECT_EQ(evs[0].Y, 123);
    }
  }
  SDL_Event x1{};
  x1.type = SDL_MOUSEBUTTONDOWN;
  x1.button.windowID = MainId();
  x1.button.button = SDL_BUTTON_X1;
  EXPECT_TRUE(Through(x1).empty());

  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = MainId();
  wheel.wheel.y = 2;
  wheel.wheel.mouseX = 10;
  wheel.wheel.mouseY = 20;
  auto evs = Through(wheel);
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_EQ(evs[0].Kind, TInputEvent::MouseWheel);
  EXPECT_EQ(evs[0].WheelDelta, 240);
  EXPECT_EQ(evs[0].X, 10);
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  evs = Through(wheel);
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_EQ(evs[0].WheelDelta, -240);

  SDL_Event leave{};
  leave.type = SDL_WINDOWEVENT;
  leave.window.windowID = MainId();
  leave.window.event = SDL_WINDOWEVENT_LEAVE;
  evs = Through(leave);
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_EQ(evs[0].Kind, TInputEvent::MouseLeave);

  // Events of another window are not the game's.
  SDL_Event other{};
  other.type = SDL_MOUSEMOTION;
  other.motion.windowID = MainId() + 100;
  EXPECT_TRUE(Through(other).empty());
}

TEST_F(SdlDisplayTest, KeysAndTextBecomeGameKeysAndWindows1252) {
  MakeWindow();
  // The expected codes are Windows virtual keys: letters have their capital's code (h gives 72),
  // both Enter keys give 13, and the keypad digits have codes of their own (7 gives 103).
  struct {
    SDL_Keycode Sym;
    int Vk;
  } keys[] = {{SDLK_h, 72}, {SDLK_s, 83}, {SDLK_p, 80}, {SDLK_BACKSPACE, 8}, {SDLK_ESCAPE, 27},
              {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_KP_7, 103}, {SDLK_z, 90}, {SDLK_SPACE, 32}};
  for (const auto& k : keys) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = MainId();
    e.key.keysym.sym = k.Sym;
    const auto evs = Through(e);
    ASSERT_EQ(evs.size(), 1u) << k.Sym;
    EXPECT_EQ(evs[0].Kind, TInputEvent::KeyDown);
    EXPECT_EQ(evs[0].Key, k.Vk);
    EXPECT_FALSE(evs[0].Repeat);
  }
  SDL_Event held{};
  held.type = SDL_KEYDOWN;
  held.key.windowID = MainId();
  held.key.keysym.sym = SDLK_i;
  // Left Shift alone is enough for Shift to be set, and it must not leak into Ctrl.
  held.key.keysym.mod = KMOD_LSHIFT;
  held.key.repeat = 1;
  auto evs = Through(held);
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_EQ(evs[0].Key, 73);
  EXPECT_TRUE(evs[0].Repeat);
  EXPECT_TRUE(evs[0].Shift);
  EXPECT_FALSE(evs[0].Ctrl);
  held.type = SDL_KEYUP;
  held.key.repeat = 0;
  evs = Through(held);
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_EQ(evs[0].Kind, TInputEvent::KeyUp);
  EXPECT_EQ(evs[0].Key, 73);
  SDL_Event unknown{};
  unknown.type = SDL_KEYDOWN;
  unknown.key.windowID = MainId();
  unknown.key.keysym.sym = SDLK_CAPSLOCK;
  // A key without an entry gives no event at all, not one with code 0.
  EXPECT_TRUE(Through(unknown).empty());

  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  t.text.windowID = MainId();
  // UTF-8 for a-umlaut, the euro sign and an emoji, then B. The literal is split before B because
  // B is a hex digit and would be taken into the escape.
  std::strcpy(t.text.text, "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80" "B");
  evs = Through(t);
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_EQ(evs[0].Kind, TInputEvent::TextInput);
  // Windows-1252 has the first two as E4 and 80; the emoji has no place there and is left out
  // while the text around it stays.
  EXPECT_EQ(evs[0].Text, "\xE4\x80" "B");
  std::strcpy(t.text.text, "\xF0\x9F\x98\x80");  // nothing left to type
  // Text that loses all its characters gives no event, so the game never sees an empty input.
  EXPECT_TRUE(Through(t).empty());
}

TEST_F(SdlDisplayTest, QuitComesFromSdlQuitAndTheCloseButton) {
  MakeWindow();
  d.ShowMainWindow();
  SDL_Event q{};
  q.type = SDL_QUIT;
  auto evs = Through(q);
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_EQ(evs[0].Kind, TInputEvent::Quit);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.windowID = MainId();
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  evs = Through(close);
  ASSERT_EQ(evs.size(), 1u);
  // The close button only asks: it gives the same Quit as SDL_QUIT, and the display leaves the
  // window open.
  EXPECT_EQ(evs[0].Kind, TInputEvent::Quit);
  // The window stays.
  EXPECT_TRUE(d.MainWindowShown());
  EXPECT_NE(SDL_GetWindowFromID(MainId()), nullptr);
}

TEST_F(SdlDisplayTest, WaitUntilReturnsOnAnEventAndAtTheDeadline) {
  MakeWindow();
  // A deadline in the past returns at once (no event needed).
  d.WaitUntil(0);
  // A deadline equal to the present moment counts as reached too.
  d.WaitUntil(d.NowMs());
  // A pending event ends the wait long before a far deadline.
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  const std::uint64_t far = d.NowMs() + 60000;
  d.WaitUntil(far);
  EXPECT_LT(d.NowMs(), far);
  TInputEvent ev;
  // The wait must leave the event in the queue; if it swallowed it, PollEvent would find nothing
  // here.
  ASSERT_TRUE(d.PollEvent(ev));
  EXPECT_EQ(ev.Kind, TInputEvent::Quit);
  // Without events the wait lasts until the deadline.
  Drain();
  // The queue was drained just before, as any event left over would end this wait early.
  const std::uint64_t near = d.NowMs() + 15;
  d.WaitUntil(near);
  EXPECT_GE(d.NowMs(), near);
}

// No main window is made here, so the splash has to work before there is one.
TEST_F(SdlDisplayTest, SplashIsABorderlessWindowOfItsOwn) {
  TBitmap32 pic(120, 80);
  pic.Clear(q::Color32(10, 200, 30));
  d.ShowSplash(pic, 262, 234);
  ASSERT_NE(d.SplashWindow(), nullptr);
  EXPECT_NE(SDL_GetWindowFlags(d.SplashWindow()) & SDL_WINDOW_BORDERLESS, 0u);
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(d.SplashWindow(), &x, &y);
  SDL_GetWindowSize(d.SplashWindow(), &w, &h);
  EXPECT_EQ(x, 262);
  EXPECT_EQ(y, 234);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 80);
  EXPECT_EQ(SurfacePixel(d.SplashWindow(), 60, 40), q::Color32(10, 200, 30));
  // The id is taken while the window exists; afterwards it is the only way to ask SDL whether the
  // window is really gone.
  const Uint32 id = SDL_GetWindowID(d.SplashWindow());
  d.CloseSplash();
  EXPECT_EQ(d.SplashWindow(), nullptr);
  EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
}

TEST_F(SdlDisplayTest, CursorsAndIconAreTakenWithoutHarm) {
  // The dummy driver has no cursors (they are checked under Xvfb): every call
  // falls back to the system cursor and nothing breaks.
  MakeWindow();
  TBitmap32 arrow(32, 32);
  // Fully transparent ground with a white diagonal, so the picture has both visible and invisible
  // pixels.
  arrow.Clear(0);
  for (int i = 0; i < 16; ++i) arrow.SetPixel(i, i, q::clWhite32);
  d.SetCursorPicture(1, arrow, 0, 0);
  d.SetCursorPicture(2, arrow, 40, -3);  // hot spot cut into the picture
  d.SetCursorPicture(3, arrow, 0, 0);    // no such cursor
  d.SetCursor(1);
  d.SetCursor(0);
  EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
  // A number without a cursor selects the system cursor and does not keep the previous one.
  d.SetCursor(7);
  EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
  d.SetCursor(1);
  // Cursor 1 is selected at this moment, so its old SDL cursor is given up while in use. The empty
  // picture leaves nothing to build a new one from.
  d.SetCursorPicture(1, TBitmap32(), 0, 0);  // replaced while in use
  d.SetCursor(1);
  EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
  TBitmap32 icon(64, 64);
  icon.Clear(q::Color32(1, 2, 3));
  d.SetWindowIcon(icon);
}

TEST(SdlSystem, DummyDriversArePresent) {
  // These tests use no fixture, so no display holds the video subsystem and the zero flags below
  // show that each check shuts down what it started.
  EXPECT_TRUE(q::VideoAvailable());
  EXPECT_TRUE(q::AudioOutputPresent());
  // The checks leave nothing running.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(SdlSystem, AnAudioDriverThatDoesNotExistIsNoOutput) {
  const char* old = SDL_getenv("SDL_AUDIODRIVER");
  // Copied before the variable is set, because the pointer from SDL_getenv need not stay valid
  // after that.
  const std::string keep = old != nullptr ? old : "";
  SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // A driver that cannot be started means no output, reported as false and not as an error.
  EXPECT_FALSE(q::AudioOutputPresent());
  // The variable belongs to the whole process, so later tests would otherwise inherit the missing
  // driver.
  SDL_setenv("SDL_AUDIODRIVER", keep.c_str(), 1);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
