#include "platform/SdlDisplay.h"

#include "platform/SdlSystem.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/Errors.h"
#include "platform/KeyMap.h"

#if defined(QUILLORY_HAVE_X11)
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace q {

namespace {

// The characters of a line of an error box: SDL's X11 box draws about 7
// pixels a character, so 72 keep it near 500 pixels wide.
constexpr std::size_t ErrorBoxColumns = 72;

// Native window surface formats: 32-bit pixels laid out as our 0xAARRGGBB.
bool NativeFormat(const SDL_Surface* S) {
  // The two formats differ only in whether the top byte counts as alpha. Present writes 255 there,
  // so the same pixel words serve both.
  return S->format->format == SDL_PIXELFORMAT_RGB888 || S->format->format == SDL_PIXELFORMAT_ARGB8888;
}

TRectI Intersect(const TRectI& a, const TRectI& b) {
  TRectI r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
           std::min(a.Bottom, b.Bottom)};
  // Rectangles that miss each other give the default rectangle, so callers get no negative width
  // or height.
  if (r.Right <= r.Left || r.Bottom <= r.Top) return {};
  return r;
}

bool EmptyRect(const TRectI& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// a + (b - a) * f / 256 on the four bytes at once (f 0..256).
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  // The weights g and f add up to 256, so f = 0 gives a and f = 256 gives b exactly.
  const std::uint32_t g = 256 - f;
  // Red and blue share one word with a free byte above each. A channel reaches at most 255 * 256 =
  // 65280, which stays below 65536 and so cannot carry into its neighbour. For example, 0 and 255
  // at f = 128 give 32640 >> 8 = 127.
  const std::uint32_t rb = (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
  const std::uint32_t gr = (((a & 0x00FF00u) * g + (b & 0x00FF00u) * f) >> 8) & 0x00FF00u;
  // The masks drop the top byte, so the result has alpha 0; Run sets it to 255 when it stores the
  // pixel.
  return rb | gr;
}

// Fixed-point source positions of the destination pixels of a bilinear
// stretch of N source pixels onto M: pixel centres map onto pixel centres.
void StretchTable(int N, int M, std::vector<int>& Src, std::vector<std::uint16_t>& Frac) {
  // A negative M gives empty tables, and the loop below then does not run.
  Src.assign(static_cast<std::size_t>(std::max(M, 0)), 0);
  Frac.assign(Src.size(), 0);
  for (int d = 0; d < M; ++d) {
    // u = (d + 0.5) * N / M - 0.5, in 1/256 steps.
    const long long u256 = ((2LL * d + 1) * N * 256) / (2LL * M) - 128;
    // A position left of the first source pixel's centre takes that pixel unmixed. Stretching 800
    // to 1600, d = 0 gives -64 and is held at pixel 0, while d = 1 gives 64, which is pixel 0 with
    // a quarter of pixel 1.
    long long i = u256 >= 0 ? u256 / 256 : -1;
    long long f = u256 >= 0 ? u256 % 256 : 0;
    if (i < 0) {
      i = 0;
      f = 0;
    }
    // The last source pixel has no right neighbour to mix with, so its fraction is zero. In the
    // 800 to 1600 case, d = 1599 lands at 799.25 and becomes 799 with fraction 0.
    if (i >= N - 1) {
      i = N - 1;
      f = 0;
    }
    Src[static_cast<std::size_t>(d)] = static_cast<int>(i);
    Frac[static_cast<std::size_t>(d)] = static_cast<std::uint16_t>(f);
  }
}

#if defined(QUILLORY_HAVE_X11)
// An X server without a window manager that follows the desktop standard
// (a bare server, Xvfb) leaves SDL's full-screen request unanswered: the
// window would stay where it is while SDL takes it for full screen. Then the
// window is placed where the request would have put it.
void PlaceWithoutWindowManager(SDL_Window* W, int X, int Y, int Width, int Height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  // Under another window system, such as Wayland, there is no X window to move.
  if (SDL_GetWindowWMInfo(W, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  ::Display* dpy = info.info.x11.display;
  const ::Window root = DefaultRootWindow(dpy);
  // The True argument asks only for an atom that already exists. None therefore means that no
  // client has used this name on the server, and so no window manager announces itself.
  const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", True);
  bool managed = false;
  if (check != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
      // A window manager that follows the standard keeps one window id in this root property; an
      // absent property gives a count of 0.
      managed = count == 1;
      XFree(data);
    }
  }
  if (managed) return;
  XMoveResizeWindow(dpy, info.info.x11.window, X, Y, static_cast<unsigned>(Width), static_cast<unsigned>(Height));
  // Waits until the server has processed the move, so what follows sees the window in its new
  // place.
  XSync(dpy, False);
}
#else
void PlaceWithoutWindowManager(SDL_Window*, int, int, int, int) {}
#endif

}  // namespace

void TSceneStretch::Setup(int SceneW, int SceneH, const TRectI& View) {
  sceneW_ = SceneW;
  sceneH_ = SceneH;
  view_ = View;
  // Columns and rows are independent, so two one-dimensional tables describe the whole stretch.
  // Entry 0 belongs to the view's left or top edge, not to the window's.
  StretchTable(SceneW, View.Width(), colSrc_, colFrac_);
  StretchTable(SceneH, View.Height(), rowSrc_, rowFrac_);
}

TRectI TSceneStretch::WindowRectOf(const TRectI& r) const {
  if (sceneW_ <= 0 || sceneH_ <= 0) return {};
  // The window pixels whose two source columns (rows) may touch r, one more
  // on each side for the rounding of the tables.
  const long long vw = view_.Width(), vh = view_.Height();
  // Bilinear mixing lets a scene pixel reach into window pixels that lie mostly over its
  // neighbours, hence the widening by one scene pixel before scaling. The left and top divide
  // downwards and the right and bottom upwards. With an 800-wide scene shown 1440 wide from x =
  // 240, scene columns 100 to 109 give window columns 417 up to, but not including, 441.
  const TRectI w{static_cast<int>(view_.Left + (r.Left - 1) * vw / sceneW_) - 1,
                 static_cast<int>(view_.Top + (r.Top - 1) * vh / sceneH_) - 1,
                 static_cast<int>(view_.Left + ((r.Right + 1) * vw + sceneW_ - 1) / sceneW_) + 1,
                 static_cast<int>(view_.Top + ((r.Bottom + 1) * vh + sceneH_ - 1) / sceneH_) + 1};
  // The margins can stick out of the view at its edges; clipping keeps them off the bars and
  // inside the tables.
  return Intersect(w, view_);
}

void TSceneStretch::Run(const TBitmap32& Src, const TRectI& W, std::uint32_t* Dst, int DstPitch) const {
  const TRectI w = Intersect(W, view_);
  // The tables hold positions for one scene size, so a source of another size is not drawn at all.
  if (EmptyRect(w) || Src.Width() != sceneW_ || Src.Height() != sceneH_) return;
  // Each source row is stretched across once into a line buffer; a window
  // row then mixes the two lines of its source rows.
  const auto n = static_cast<std::size_t>(w.Width());
  std::vector<std::uint32_t> lineA(n), lineB(n);
  // The source row held by each line buffer; -1 means that the buffer is still unfilled.
  int haveA = -1, haveB = -1;
  auto across = [&](int sy, std::vector<std::uint32_t>& line) {
    const TColor32* row = Src.ScanLine(sy);
    // The tables start at the view's left edge, so the drawn rectangle's offset into the view
    // picks the first entry. A partial update thus reads the same entries as a full one.
    const int* cs = colSrc_.data() + (w.Left - view_.Left);
    const std::uint16_t* cf = colFrac_.data() + (w.Left - view_.Left);
    const int last = sceneW_ - 1;
    for (std::size_t i = 0; i < n; ++i) {
      const int x0 = cs[i];
      const std::uint32_t f = cf[i];
      // A zero fraction needs no mixing and copies the pixel, alpha included; the alpha is
      // overwritten when the window row is stored.
      line[i] = f == 0 ? row[x0] : Lerp(row[x0], row[std::min(x0 + 1, last)], f);
    }
  };
  for (int y = w.Top; y < w.Bottom; ++y) {
    const auto ry = static_cast<std::size_t>(y - view_.Top);
    const int y0 = rowSrc_[ry], y1 = std::min(y0 + 1, sceneH_ - 1);
    const std::uint32_t fy = rowFrac_[ry];
    if (haveA != y0) {
      // Going down the window, the lower source row becomes the upper one. Moving from rows 4 and
      // 5 to rows 5 and 6, the buffers swap and only row 6 has to be stretched.
      if (haveB == y0) {
        std::swap(lineA, lineB);
        std::swap(haveA, haveB);
      } else {
        across(y0, lineA);
        haveA = y0;
      }
    }
    std::uint32_t* dst = Dst + static_cast<std::ptrdiff_t>(y) * DstPitch + w.Left;
    // On an exact source row the second line is not needed, so it is not stretched either.
    if (fy == 0) {
      for (std::size_t i = 0; i < n; ++i) dst[i] = 0xFF000000u | lineA[i];
      continue;
    }
    if (haveB != y1) {
      across(y1, lineB);
      haveB = y1;
    }
    for (std::size_t i = 0; i < n; ++i) dst[i] = 0xFF000000u | Lerp(lineA[i], lineB[i], fy);
  }
}

TRectI SceneViewRect(int SceneW, int SceneH, int W, int H) {
  if (SceneW <= 0 || SceneH <= 0 || W <= 0 || H <= 0) return {};
  if (W == SceneW && H == SceneH) return {0, 0, W, H};
  int vw = W, vh = H;
  // Compares W / SceneW with H / SceneH by cross-multiplying, which avoids fractions. A drawable
  // that is relatively wider gets bars at the sides, otherwise above and below. For an 800 x 600
  // scene in 1920 x 1080, 1152000 > 864000, so the height is filled and the width becomes 1440.
  if (static_cast<long long>(W) * SceneH > static_cast<long long>(H) * SceneW) {
    vw = static_cast<int>((2LL * SceneW * H + SceneH) / (2LL * SceneH));  // rounded
  } else {
    vh = static_cast<int>((2LL * SceneH * W + SceneW) / (2LL * SceneW));
  }
  // Rounding in a very narrow drawable could give a side of 0; at least one pixel is kept, and no
  // more than the drawable has.
  vw = std::clamp(vw, 1, W);
  vh = std::clamp(vh, 1, H);
  // An odd leftover pixel goes to the right or bottom bar. For a width of 1440 in 1920 the left
  // edge is 240.
  const int left = (W - vw) / 2, top = (H - vh) / 2;
  return {left, top, left + vw, top + vh};
}

void DrawableToScene(const TRectI& View, int SceneW, int SceneH, int X, int Y, int& SX, int& SY) {
  // With no usable view or scene there is nothing to scale by, so the position passes through
  // unchanged and unclamped.
  if (View.Width() <= 0 || View.Height() <= 0 || SceneW <= 0 || SceneH <= 0) {
    SX = X;
    SY = Y;
    return;
  }
  auto map = [](long long p, int origin, int shown, int scene) {
    const long long d = p - origin;
    // Division truncates towards zero, so positions before the view are set to -1 explicitly and
    // then clamped to 0. With the view 240 to 1680 and an 800-wide scene, x = 1000 gives 760 * 800
    // / 1440 = 422, and x = 1700 gives 811, clamped to 799.
    long long s = d >= 0 ? d * scene / shown : -1;
    return static_cast<int>(std::clamp<long long>(s, 0, scene - 1));
  };
  SX = map(X, View.Left, View.Width(), SceneW);
  SY = map(Y, View.Top, View.Height(), SceneH);
}

TSdlDisplay::TSdlDisplay() {
  // The scene is made on the CPU: the window surface is the plain X image (or
  // shared memory) path; with acceleration SDL would load a GL driver for it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The close button is the game's to answer (it never closes by itself).
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Keeps a full-screen window on the screen when another window takes the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  videoUp_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // No display answered and SDL fell back on an invisible driver that nobody
  // asked for: that is no display.
  if (videoUp_ && VideoOnInvisibleFallback()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoUp_ = false;
  }
  // SDL may begin with text input switched on; it stays off here until SetTextInput asks for it.
  if (videoUp_) SDL_StopTextInput();
}

TSdlDisplay::~TSdlDisplay() {
  if (!videoUp_) return;
  // The active cursor may be one of those freed below, so the default one is put in its place
  // first. Cursors and windows have to go before the video subsystem that made them.
  SDL_SetCursor(SDL_GetDefaultCursor());
  for (SDL_Cursor*& c : cursors_) {
    if (c != nullptr) SDL_FreeCursor(c);
    c = nullptr;
  }
  CloseSplash();
  if (main_ != nullptr) SDL_DestroyWindow(main_);
  main_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int TSdlDisplay::ScreenWidth() {
  SDL_DisplayMode m;
  // Sizes are those of the desktop on the first display; 0 means that they are unknown.
  if (!videoUp_ || SDL_GetDesktopDisplayMode(0, &m) != 0) return 0;
  return std::max(m.w, 0);
}

int TSdlDisplay::ScreenHeight() {
  SDL_DisplayMode m;
  if (!videoUp_ || SDL_GetDesktopDisplayMode(0, &m) != 0) return 0;
  return std::max(m.h, 0);
}

int TSdlDisplay::ColorDepth() {
  SDL_DisplayMode m;
  if (!videoUp_ || SDL_GetDesktopDisplayMode(0, &m) != 0) return 0;
  // Counts the bits that carry colour, so a desktop with 32-bit pixels but no alpha reports 24.
  return std::clamp(static_cast<int>(SDL_BITSPERPIXEL(m.format)), 0, 255);
}

bool TSdlDisplay::DisplayModeExists(int Width, int Height) {
  const int w = ScreenWidth(), h = ScreenHeight();
  // Compares with the desktop size alone, since full screen keeps the desktop's mode and scales
  // the scene. A 1920 x 1080 desktop therefore answers true for 800 x 600; an unknown size answers
  // false.
  return w > 0 && h > 0 && w >= Width && h >= Height;
}

// --- The splash ------------------------------------------------------------

void TSdlDisplay::ShowSplash(const TBitmap32& Picture, int Left, int Top) {
  // Removes an earlier splash first, so there is at most one such window.
  CloseSplash();
  if (!videoUp_ || Picture.Empty()) return;
  // The copy outlives this call because Translate repaints the splash from it whenever the window
  // is exposed.
  splashPicture_ = Picture;
  splash_ = SDL_CreateWindow("VeryFirstSplash", Left, Top, Picture.Width(), Picture.Height(),
                             SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
  if (splash_ == nullptr) return;
  PaintSplash();
  SDL_PumpEvents();  // the window maps; paint again over what mapping cleared
  PaintSplash();
}

namespace {

// A window of its own shows Picture at its top left.
void PaintWindow(SDL_Window* Window, const TBitmap32& Picture) {
  if (Window == nullptr) return;
  SDL_Surface* s = SDL_GetWindowSurface(Window);
  if (s == nullptr) return;
  const int w = std::min(s->w, Picture.Width()), h = std::min(s->h, Picture.Height());
  if (w <= 0 || h <= 0) return;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_XRGB8888, Picture.Bits(), Picture.Width() * 4, s->format->format,
                    s->pixels, s->pitch);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  SDL_UpdateWindowSurface(Window);
}

}  // namespace

void TSdlDisplay::PaintSplash() { PaintWindow(splash_, splashPicture_); }

void TSdlDisplay::CloseSplash() {
  if (splash_ != nullptr) SDL_DestroyWindow(splash_);
  splash_ = nullptr;
  splashPicture_.Delete();
}

// --- The main window -------------------------------------------------------

void TSdlDisplay::CreateMainWindow(const std::string& Title, int Width, int Height) {
  if (!videoUp_) throw EGameError(std::string("No display: ") + SDL_GetError());
  if (Width <= 0 || Height <= 0 || Width > TBitmap32::MaxSide || Height > TBitmap32::MaxSide)
    throw EGameError("Window size out of range");
  // An earlier window is replaced, not kept. If making the new one fails, main_ is null and the
  // exception leaves an object whose window methods do nothing.
  if (main_ != nullptr) SDL_DestroyWindow(main_);
  sceneW_ = Width;
  sceneH_ = Height;
  main_ = SDL_CreateWindow(SystemText(Title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Width, Height,
                           SDL_WINDOW_HIDDEN);
  if (main_ == nullptr) throw EGameError(std::string("The window cannot be made: ") + SDL_GetError());
  shown_ = false;
  fullscreen_ = false;
  fullNext_ = true;
  // A surface size of 0 matches no real surface, so the next Present works out the view afresh.
  surfW_ = surfH_ = 0;
  lastOverlay_ = nullptr;
  lastOverlayRect_ = {};
  // The new window gets an icon that was set before it existed.
  ApplyIcon();
}

void TSdlDisplay::ShowMainWindow() {
  if (main_ == nullptr) return;
  SDL_ShowWindow(main_);
  SDL_RaiseWindow(main_);
  shown_ = true;
  fullNext_ = true;
  // Full screen asked for while hidden takes effect now.
  const int sw = ScreenWidth(), sh = ScreenHeight();
  // SetFullscreen skips this placement while the window is hidden, so it is made up for here.
  if (fullscreen_ && sw > 0 && sh > 0) PlaceWithoutWindowManager(main_, 0, 0, sw, sh);
}

void TSdlDisplay::HideMainWindow() {
  if (main_ == nullptr) return;
  SDL_HideWindow(main_);
  shown_ = false;
}

bool TSdlDisplay::MainWindowShown() { return main_ != nullptr && shown_; }

void TSdlDisplay::SetFullscreen(bool On) {
  if (main_ == nullptr) return;
  const int sw = ScreenWidth(), sh = ScreenHeight();
  if (On) {
    SDL_SetWindowFullscreen(main_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (shown_ && sw > 0 && sh > 0) PlaceWithoutWindowManager(main_, 0, 0, sw, sh);
  } else {
    SDL_SetWindowFullscreen(main_, 0);
    // Leaving full screen restores the scene's size. On a 1920 x 1080 desktop an 800 x 600 window
    // is then placed at (560, 240) if no window manager does it.
    SDL_SetWindowSize(main_, sceneW_, sceneH_);
    SDL_SetWindowPosition(main_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    if (shown_) PlaceWithoutWindowManager(main_, (sw - sceneW_) / 2, (sh - sceneH_) / 2, sceneW_, sceneH_);
  }
  fullscreen_ = On;
  fullNext_ = true;
}

void TSdlDisplay::SetWindowIcon(const TBitmap32& Icon) {
  icon_ = Icon;
  ApplyIcon();
}

void TSdlDisplay::ApplyIcon() {
  // Does nothing until both the window and a picture exist, so SetWindowIcon and CreateMainWindow
  // may come in either order.
  if (main_ == nullptr || icon_.Empty()) return;
  // The surface borrows the pixels of icon_; freeing it below leaves the picture itself intact.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon_.Bits(), icon_.Width(), icon_.Height(), 32,
                                                      icon_.Width() * 4, SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr) return;
  SDL_SetWindowIcon(main_, s);
  SDL_FreeSurface(s);
}

void TSdlDisplay::SetCursorPicture(int Index, const TBitmap32& Picture, int HotX, int HotY) {
  if (!videoUp_ || Index < 1 || Index > 2) return;
  SDL_Cursor*& slot = cursors_[Index];
  SDL_Cursor* old = slot;
  // The slot stays empty if the picture is empty or a step below fails, and SetCursor then shows
  // the default cursor.
  slot = nullptr;
  if (!Picture.Empty()) {
    // SDL copies the pixels into the cursor.
    TBitmap32 copy = Picture;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(copy.Bits(), copy.Width(), copy.Height(), 32,
                                                        copy.Width() * 4, SDL_PIXELFORMAT_ARGB8888);
    if (s != nullptr) {
      // SDL refuses a hot spot outside the picture, so it is moved to the nearest pixel inside.
      slot = SDL_CreateColorCursor(s, std::clamp(HotX, 0, copy.Width() - 1), std::clamp(HotY, 0, copy.Height() - 1));
      SDL_FreeSurface(s);
    }
  }
  if (old != nullptr) {
    // A cursor on display is exchanged for its successor before it is freed, so a new picture
    // appears without another SetCursor call.
    if (SDL_GetCursor() == old) SDL_SetCursor(slot != nullptr ? slot : SDL_GetDefaultCursor());
    SDL_FreeCursor(old);
  }
}

void TSdlDisplay::SetCursor(int Index) {
  if (!videoUp_) return;
  SDL_Cursor* c = (Index >= 1 && Index <= 2) ? cursors_[Index] : nullptr;
  SDL_SetCursor(c != nullptr ? c : SDL_GetDefaultCursor());
}

// --- Presenting ------------------------------------------------------------

void TSdlDisplay::UpdateView(SDL_Surface* S) {
  surfW_ = S->w;
  surfH_ = S->h;
  view_ = SceneViewRect(sceneW_, sceneH_, surfW_, surfH_);
  // The stretch tables are needed only when the sizes differ; at 1:1 Present copies directly and
  // does not read them.
  if (view_.Width() != sceneW_ || view_.Height() != sceneH_) stretch_.Setup(sceneW_, sceneH_, view_);
}

// R has to lie within the scene, which Present ensures by clipping. DstX and DstY say where its
// top left corner goes, and DstPitch counts pixels, not bytes.
void TSdlDisplay::ComposeRect(const TBitmap32& Scene, const TOverlay& Overlay, const TRectI& R, std::uint32_t* Dst,
                              int DstPitch, int DstX, int DstY) {
  const int w = R.Width();
  for (int y = R.Top; y < R.Bottom; ++y) {
    const TColor32* src = Scene.ScanLine(y) + R.Left;
    std::uint32_t* dst = Dst + static_cast<std::ptrdiff_t>(DstY + y - R.Top) * DstPitch + DstX;
    // The scene is laid down afresh before the overlay, so a pixel lying in two overlapping
    // rectangles is not blended twice.
    for (int x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;
  }
  const TBitmap32* ov = Overlay.Picture;
  if (ov == nullptr || ov->Empty()) return;
  const TRectI o = Intersect(R, {Overlay.Left, Overlay.Top, Overlay.Left + ov->Width(), Overlay.Top + ov->Height()});
  if (EmptyRect(o)) return;
  for (int y = o.Top; y < o.Bottom; ++y) {
    const TColor32* src = ov->ScanLine(y - Overlay.Top) + (o.Left - Overlay.Left);
    std::uint32_t* dst =
        Dst + static_cast<std::ptrdiff_t>(DstY + y - R.Top) * DstPitch + DstX + (o.Left - R.Left);
    for (int x = 0; x < o.Width(); ++x) {
      const std::uint32_t s = src[x];
      const int a = static_cast<int>(s >> 24);
      // An opaque overlay pixel already has 255 in its top byte and can be stored as it is.
      if (a == 255) {
        dst[x] = s;
      } else if (a != 0) {
        const std::uint32_t d = dst[x];
        auto ch = [a](std::uint32_t sv, std::uint32_t dv, int shift) {
          const int sc = static_cast<int>((sv >> shift) & 0xFF), dc = static_cast<int>((dv >> shift) & 0xFF);
          // Signed arithmetic is needed because the overlay may be darker than the scene. With 200
          // over 100 at alpha 128, the step is 100 * 128 / 255, about 50, giving about 150.
          return static_cast<std::uint32_t>(dc + Div255((sc - dc) * a)) << shift;
        };
        dst[x] = 0xFF000000u | ch(s, d, 16) | ch(s, d, 8) | ch(s, d, 0);
      }
    }
  }
}


void TSdlDisplay::Present(const TBitmap32& Scene, const TOverlay& Overlay, const std::vector<TRectI>& Dirty) {
  // Cleared before the early returns, so a Present that shows nothing also reports no rectangles.
  lastRects_.clear();
  if (main_ == nullptr || Scene.Empty()) return;
  SDL_Surface* s = SDL_GetWindowSurface(main_);
  if (s == nullptr || s->w <= 0 || s->h <= 0) return;
  if (Scene.Width() != sceneW_ || Scene.Height() != sceneH_) {
    sceneW_ = Scene.Width();
    sceneH_ = Scene.Height();
    // A new scene size needs a new view even if the surface stays the same; the impossible width
    // makes the next test succeed.
    surfW_ = 0;
  }
  if (s->w != surfW_ || s->h != surfH_) {
    UpdateView(s);
    fullNext_ = true;
  }
  const TRectI sceneRect = Scene.BoundsRect();

  // The scene rectangles to show.
  std::vector<TRectI> rects;
  const TBitmap32* ov = (Overlay.Picture != nullptr && !Overlay.Picture->Empty()) ? Overlay.Picture : nullptr;
  const TRectI ovRect = ov != nullptr ? TRectI{Overlay.Left, Overlay.Top, Overlay.Left + ov->Width(),
                                               Overlay.Top + ov->Height()}
                                      : TRectI{};
  const bool whole = fullNext_ || Dirty.empty();
  if (whole) {
    rects.push_back(sceneRect);
  } else {
    for (const TRectI& r : Dirty) {
      const TRectI c = Intersect(r, sceneRect);
      if (!EmptyRect(c)) rects.push_back(c);
    }
    // Both the old and the new place are redrawn: the old one to bring back the scene beneath, the
    // new one to show the overlay. Pictures are compared by address, so new pixels in the same
    // picture do not count as a change.
    if (ov != lastOverlay_ || !(ovRect == lastOverlayRect_)) {
      for (const TRectI& r : {lastOverlayRect_, ovRect}) {
        const TRectI c = Intersect(r, sceneRect);
        if (!EmptyRect(c)) rects.push_back(c);
      }
    }
  }
  lastOverlay_ = ov;
  lastOverlayRect_ = ovRect;
  // Reached when the changes lie wholly outside the scene; the window already shows the right
  // picture.
  if (rects.empty()) return;

  // Where the pixels go: the surface itself, or a 0xAARRGGBB staging copy of
  // it that is converted to the surface's format afterwards.
  const bool native = NativeFormat(s);
  // The staging picture keeps its pixels between calls, so a partial update redraws just the
  // changed parts of it.
  if (!native && (staging_.Width() != s->w || staging_.Height() != s->h)) staging_.SetSize(s->w, s->h);
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  std::uint32_t* target = native ? static_cast<std::uint32_t*>(s->pixels) : staging_.Bits();
  // SDL gives the pitch in bytes, and a surface row may be longer than its visible pixels; staging
  // rows have no padding.
  const int pitch = native ? s->pitch / 4 : s->w;

  const bool scaled = view_.Width() != sceneW_ || view_.Height() != sceneH_;
  // Partial updates stay inside the view, so the bars need painting only when the whole surface is
  // drawn.
  if (whole && !(view_ == TRectI{0, 0, s->w, s->h})) {
    // Black bars around the scene.
    for (int y = 0; y < s->h; ++y) std::fill_n(target + static_cast<std::ptrdiff_t>(y) * pitch, s->w, 0xFF000000u);
  }
  if (!scaled) {
    for (const TRectI& r : rects) {
      ComposeRect(Scene, Overlay, r, target, pitch, view_.Left + r.Left, view_.Top + r.Top);
      lastRects_.push_back({view_.Left + r.Left, view_.Top + r.Top, view_.Left + r.Right, view_.Top + r.Bottom});
    }
  } else {
    if (composed_.Width() != sceneW_ || composed_.Height() != sceneH_) composed_.SetSize(sceneW_, sceneH_);
    // Composing comes first for the whole list, because a stretch also reads scene pixels just
    // outside its own rectangle, and those may belong to another changed one. Pixels outside the
    // list are still valid from earlier calls.
    for (const TRectI& r : rects) ComposeRect(Scene, Overlay, r, composed_.Bits(), sceneW_, r.Left, r.Top);
    for (const TRectI& r : rects) {
      const TRectI w = stretch_.WindowRectOf(r);
      if (EmptyRect(w)) continue;
      stretch_.Run(composed_, w, target, pitch);
      lastRects_.push_back(w);
    }
  }
  // The scene's rectangle would leave out the bars, so a whole redraw hands over the entire
  // surface.
  if (whole) lastRects_.assign(1, TRectI{0, 0, s->w, s->h});
  if (!native) {
    for (const TRectI& r : lastRects_) {
      auto* out = static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(r.Top) * s->pitch +
                  r.Left * s->format->BytesPerPixel;
      SDL_ConvertPixels(r.Width(), r.Height(), SDL_PIXELFORMAT_ARGB8888,
                        staging_.Bits() + static_cast<std::ptrdiff_t>(r.Top) * s->w + r.Left, s->w * 4,
                        s->format->format, out, s->pitch);
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);

  std::vector<SDL_Rect> sdlRects;
  sdlRects.reserve(lastRects_.size());
  for (const TRectI& r : lastRects_) sdlRects.push_back({r.Left, r.Top, r.Width(), r.Height()});
  if (!sdlRects.empty()) SDL_UpdateWindowSurfaceRects(main_, sdlRects.data(), static_cast<int>(sdlRects.size()));
  // Cleared only after the pixels went out. The early return for a missing surface leaves the
  // request standing for the next call.
  fullNext_ = false;
}

// --- Events and time -------------------------------------------------------

void TSdlDisplay::MapMouse(int X, int Y, TInputEvent& Out) const {
  int ww = 0, wh = 0;
  if (main_ != nullptr) SDL_GetWindowSize(main_, &ww, &wh);
  // Window coordinates to drawable pixels (they differ on high-density screens).
  if (ww > 0 && wh > 0 && surfW_ > 0 && surfH_ > 0 && (ww != surfW_ || wh != surfH_)) {
    // A window 800 wide with a surface 1600 wide turns x = 100 into 200.
    X = static_cast<int>(static_cast<long long>(X) * surfW_ / ww);
    Y = static_cast<int>(static_cast<long long>(Y) * surfH_ / wh);
  }
  TRectI view = view_;
  // Before the first Present there is no recorded surface or view, so the view is worked out from
  // the window's size, or from the scene's if that is unknown too.
  if (surfW_ <= 0 || surfH_ <= 0) view = SceneViewRect(sceneW_, sceneH_, ww > 0 ? ww : sceneW_, wh > 0 ? wh : sceneH_);
  DrawableToScene(view, sceneW_, sceneH_, X, Y, Out.X, Out.Y);
}

bool TSdlDisplay::Translate(const SDL_Event& E, TInputEvent& Out) {
  Out = TInputEvent{};
  const Uint32 mainId = main_ != nullptr ? SDL_GetWindowID(main_) : 0;
  const Uint32 splashId = splash_ != nullptr ? SDL_GetWindowID(splash_) : 0;
  auto setMods = [&Out](Uint16 mod) {
    Out.Shift = (mod & KMOD_SHIFT) != 0;
    Out.Ctrl = (mod & KMOD_CTRL) != 0;
    Out.Alt = (mod & KMOD_ALT) != 0;
  };
  switch (E.type) {
    case SDL_QUIT:
      Out.Kind = TInputEvent::Quit;
      return true;
    case SDL_WINDOWEVENT:
      if (splashId != 0 && E.window.windowID == splashId) {
        if (E.window.event == SDL_WINDOWEVENT_EXPOSED) PaintSplash();
        return false;
      }
      if (mainId == 0 || E.window.windowID != mainId) return false;
      switch (E.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          Out.Kind = TInputEvent::Quit;
          return true;
        case SDL_WINDOWEVENT_LEAVE:
          Out.Kind = TInputEvent::MouseLeave;
          return true;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          fullNext_ = true;
          Out.Kind = TInputEvent::Exposed;
          return true;
        default:
          return false;
      }
    case SDL_MOUSEMOTION:
      if (mainId == 0 || E.motion.windowID != mainId) return false;
      Out.Kind = TInputEvent::MouseMove;
      MapMouse(E.motion.x, E.motion.y, Out);
      setMods(static_cast<Uint16>(SDL_GetModState()));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (mainId == 0 || E.button.windowID != mainId) return false;
      switch (E.button.button) {
        case SDL_BUTTON_LEFT: Out.Button = mbLeft; break;
        case SDL_BUTTON_RIGHT: Out.Button = mbRight; break;
        case SDL_BUTTON_MIDDLE: Out.Button = mbMiddle; break;
        default: return false;
      }
      Out.Kind = E.type == SDL_MOUSEBUTTONDOWN ? TInputEvent::MouseButtonDown : TInputEvent::MouseButtonUp;
      MapMouse(E.button.x, E.button.y, Out);
      setMods(static_cast<Uint16>(SDL_GetModState()));
      return true;
    case SDL_MOUSEWHEEL: {
      if (mainId == 0 || E.wheel.windowID != mainId) return false;
      int y = E.wheel.y;
      if (E.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      if (y == 0) return false;
      Out.Kind = TInputEvent::MouseWheel;
      Out.WheelDelta = y * 120;
#if SDL_VERSION_ATLEAST(2, 26, 0)
      MapMouse(E.wheel.mouseX, E.wheel.mouseY, Out);
#else
      int mx = 0, my = 0;
      SDL_GetMouseState(&mx, &my);
      MapMouse(mx, my, Out);
#endif
      setMods(static_cast<Uint16>(SDL_GetModState()));
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (mainId == 0 || E.key.windowID != mainId) return false;
      const std::uint16_t vk = VirtualKeyOfSdlKey(static_cast<std::int32_t>(E.key.keysym.sym));
      if (vk == 0) return false;
      Out.Kind = E.type == SDL_KEYDOWN ? TInputEvent::KeyDown : TInputEvent::KeyUp;
      Out.Key = vk;
      Out.Repeat = E.key.repeat != 0;
      setMods(E.key.keysym.mod);
      return true;
    }
    case SDL_TEXTINPUT: {
      if (mainId == 0 || E.text.windowID != mainId) return false;
      std::string t = Utf8ToCp1252(E.text.text);
      if (t.empty()) return false;
      Out.Kind = TInputEvent::TextInput;
      Out.Text = std::move(t);
      return true;
    }
    default:
      return false;
  }
}

bool TSdlDisplay::PollEvent(TInputEvent& Event) {
  if (!videoUp_) return false;
  SDL_Event e;
  // Events without meaning for the game are skipped in the same call, so false means that the
  // queue is empty or video is not running.
  while (SDL_PollEvent(&e) != 0) {
    if (Translate(e, Event)) return true;
  }
  return false;
}

std::uint64_t TSdlDisplay::NowMs() {
  timespec ts{};
  // This clock does not jump when the system time is set. Its starting point is arbitrary, so
  // values are good for differences and for deadlines passed to WaitUntil.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

void TSdlDisplay::WaitUntil(std::uint64_t DeadlineMs) {
  for (;;) {
    const std::uint64_t now = NowMs();
    if (now >= DeadlineMs) return;
    // SDL takes the timeout as an int, so a longer wait is cut into pieces and the loop waits for
    // the rest.
    const std::uint64_t left = std::min<std::uint64_t>(DeadlineMs - now, INT_MAX);
    if (!videoUp_) {
      // For example, 1500 ms becomes 1 s and 500000000 ns. If a signal ends the sleep early, the
      // loop measures the time again and sleeps on.
      timespec ts{static_cast<time_t>(left / 1000), static_cast<long>((left % 1000) * 1000000)};
      nanosleep(&ts, nullptr);
      continue;
    }
    // Blocks in the window system's connection until an event or the time.
    if (SDL_WaitEventTimeout(nullptr, static_cast<int>(left)) == 1) return;
  }
}

void TSdlDisplay::SetTextInput(bool On) {
  if (!videoUp_) return;
  if (On)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

void TSdlDisplay::ShowErrorBox(const std::string& Title, const std::string& Text) {
  if (!videoUp_) return;
  // Headless drivers have no one to show a box to (and must never wait on one).
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) return;
  // Wrapped, so that a long path or a list of problems never makes the box
  // wider than the screen (SDL's box is as wide as its longest line).
  const std::string text = WrapText(SystemText(Text), ErrorBoxColumns);
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, SystemText(Title).c_str(), text.c_str(),
                               shown_ ? main_ : nullptr) == 0)
    return;
  // SDL's box needs zenity or the X server's core fonts, which many desktops
  // lack: then the box is a window of the game's own.
  ShowOwnErrorBox(Title, text);
}

TRectI PaintErrorBox(TBitmap32& Picture, const std::string& WrappedUtf8, int MaxWidth) {
  constexpr TColor32 paper = Color32(0xF4, 0xEE, 0xDD), ink = Color32(0x2A, 0x1E, 0x3C),
                     button = Color32(0x4B, 0x2E, 0x6E);
  constexpr int margin = 24, buttonW = 120, buttonH = 32;
  TBitmap32 measure(1, 1);
  measure.Font = TFont32{"Liberation Sans", 14, false, ink};
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= WrappedUtf8.size()) {
    const std::size_t end = WrappedUtf8.find('\n', start);
    std::string line = WrappedUtf8.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(Utf8ToCp1252(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const int lineH = measure.TextHeight("Ag") + 3;
  int textW = 0;
  for (const std::string& l : lines) textW = std::max(textW, measure.TextWidth(l));
  const int w = std::clamp(textW + 2 * margin, 320, std::max(320, MaxWidth));
  const int h = margin + lineH * static_cast<int>(lines.size()) + margin + buttonH + margin;
  Picture.SetSize(w, h);
  Picture.Clear(paper);
  Picture.Font = measure.Font;
  int y = margin;
  for (const std::string& l : lines) {
    Picture.TextOut(margin, y, l);
    y += lineH;
  }
  const TRectI ok{(w - buttonW) / 2, h - margin - buttonH, (w + buttonW) / 2, h - margin};
  for (int py = ok.Top; py < ok.Bottom; ++py)
    for (int px = ok.Left; px < ok.Right; ++px) Picture.SetPixel(px, py, button);
  Picture.Font = TFont32{"Liberation Sans", 14, true, clWhite32};
  Picture.TextOut((ok.Left + ok.Right - Picture.TextWidth("OK")) / 2,
                  (ok.Top + ok.Bottom - Picture.TextHeight("OK")) / 2, "OK");
  return ok;
}

void TSdlDisplay::ShowOwnErrorBox(const std::string& Title, const std::string& WrappedUtf8) {
  TBitmap32 picture;
  TRectI ok{};
  try {
    ok = PaintErrorBox(picture, WrappedUtf8, ScreenWidth() > 40 ? ScreenWidth() - 40 : 800);
  } catch (const EGameError&) {
    return;  // no font to draw with: the message is on standard error only
  }
  SDL_Window* box = SDL_CreateWindow(SystemText(Title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     picture.Width(), picture.Height(), SDL_WINDOW_ALWAYS_ON_TOP);
  if (box == nullptr) return;
  if (shown_ && main_ != nullptr) SDL_SetWindowModalFor(box, main_);
  SDL_RaiseWindow(box);
  PaintWindow(box, picture);
  const Uint32 id = SDL_GetWindowID(box);
  bool done = false, quit = false;
  // Until OK, Enter, Esc or Space, or the box's close button; a quit asked
  // for meanwhile is passed on to the game once the box is gone.
  while (!done) {
    // Polled, not waited for: SDL's wait names a window for its wake-up
    // message, and one still on its way when the box is destroyed is an X
    // error that ends the program.
    SDL_Event e;
    if (SDL_PollEvent(&e) == 0) {
      SDL_Delay(15);
      continue;
    }
    switch (e.type) {
      case SDL_QUIT:
        quit = done = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != id) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) done = true;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN)
          PaintWindow(box, picture);
        break;
      case SDL_KEYDOWN:
        if (e.key.windowID == id &&
            (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER ||
             e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_SPACE))
          done = true;
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.windowID == id && e.button.x >= ok.Left && e.button.x < ok.Right && e.button.y >= ok.Top &&
            e.button.y < ok.Bottom)
          done = true;
        break;
      default:
        break;
    }
  }
  SDL_DestroyWindow(box);
  if (quit) {
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
  }
}

}  // namespace q
