// The 32-bit bitmap: BMP variants and refused data, draw modes, the blend
// arithmetic, clipping, the intensity mask, the colour key and text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/Bitmap32.h"
#include "platform/Errors.h"
#include "tests/BmpWriter.h"

using namespace q;
using qt::MakeBmp;
using qt::TBmpSpec;

namespace {

TBitmap32 Load(const std::vector<std::uint8_t>& bytes) {
  TMemoryStream s(bytes);
  TBitmap32 b;
  b.LoadFromStream(s);
  return b;
}

// A 5 x 3 picture: odd width so that every depth has padded rows, and each
// pixel a different palette entry or colour.
TBmpSpec Variant(int bpp, bool topDown) {
  TBmpSpec s;
  s.Width = 5;
  s.Height = 3;
  s.Bpp = bpp;
  s.TopDown = topDown;
  const int entries = bpp == 1 ? 2 : bpp == 4 ? 16 : bpp == 8 ? 256 : 0;
  for (int i = 0; i < entries; ++i)
    s.Palette.push_back(Color32(static_cast<std::uint8_t>(i * 7 + 1), static_cast<std::uint8_t>(255 - i),
                                static_cast<std::uint8_t>(i * 3 + 2)));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const std::uint32_t n = static_cast<std::uint32_t>(y * 5 + x);
      if (entries) s.Pixels.push_back(bpp == 1 ? (x + y) % 2 : bpp == 4 ? n : n * 17);
      else s.Pixels.push_back(Color32(static_cast<std::uint8_t>(10 + n), static_cast<std::uint8_t>(100 + n),
                                      static_cast<std::uint8_t>(200 + n)));
    }
  return s;
}

}  // namespace

TEST(BitmapLoad, EveryDepthAndRowOrderGivesThePixelsWithAlpha255) {
  for (int bpp : {1, 4, 8, 24, 32})
    for (bool topDown : {false, true}) {
      SCOPED_TRACE("bpp " + std::to_string(bpp) + (topDown ? " top-down" : " bottom-up"));
      TBmpSpec s = Variant(bpp, topDown);
      TBitmap32 b = Load(MakeBmp(s));
      ASSERT_EQ(b.Width(), 5);
      ASSERT_EQ(b.Height(), 3);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
          const std::uint32_t v = s.Pixels[y * 5 + x];
          // 32-bit pixels of this fixture have alpha 255 (Color32's default).
          const TColor32 want = bpp <= 8 ? (s.Palette[v] | 0xFF000000u) : v;
          EXPECT_EQ(b.Pixel(x, y), want) << x << "," << y;
        }
    }
}

TEST(BitmapLoad, ThirtyTwoBitsKeepAlphaUnlessAllZero) {
  TBmpSpec s;
  s.Width = 2;
  s.Height = 1;
  s.Bpp = 32;
  s.Pixels = {0x80102030u, 0x00405060u};
  TBitmap32 b = Load(MakeBmp(s));
  EXPECT_EQ(b.Pixel(0, 0), 0x80102030u);
  EXPECT_EQ(b.Pixel(1, 0), 0x00405060u);
  s.Pixels = {0x00102030u, 0x00405060u};  // a tool that writes no alpha
  b = Load(MakeBmp(s));
  EXPECT_EQ(b.Pixel(0, 0), 0xFF102030u);
  EXPECT_EQ(b.Pixel(1, 0), 0xFF405060u);
}

TEST(BitmapLoad, BrokenDataIsRefusedAndLeavesTheBitmapAlone) {
  const std::vector<std::uint8_t> good = MakeBmp(Variant(8, false));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  {
    auto b = good;
    b.pop_back();
    cases.push_back({"last byte of the pixels cut", b});
  }
  cases.push_back({"cut inside the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)});
  cases.push_back({"cut inside the palette", std::vector<std::uint8_t>(good.begin(), good.begin() + 300)});
  {
    auto b = good;
    b[0] = 'X';
    cases.push_back({"no signature", b});
  }
  {
    auto b = good;
    qt::PutU32(b, 22, 100000);  // height far beyond the data
    cases.push_back({"lying height", b});
  }
  {
    auto b = good;
    qt::PutU32(b, 18, 0x7FFFFFFF);
    cases.push_back({"lying width", b});
  }
  {
    auto b = good;
    qt::PutU32(b, 18, 0);
    cases.push_back({"zero width", b});
  }
  {
    auto b = good;
    qt::PutU32(b, 46, 300);  // more palette entries than 8 bits address
    cases.push_back({"palette too large", b});
  }
  {
    auto b = good;
    qt::PutU16(b, 28, 7);
    cases.push_back({"bit depth 7", b});
  }
  {
    auto b = good;
    qt::PutU32(b, 10, static_cast<std::uint32_t>(b.size() + 10));
    cases.push_back({"pixel offset past the end", b});
  }
  {
    auto b = good;
    qt::PutU32(b, 14, 99);
    cases.push_back({"unknown header size", b});
  }
  {
    auto b = good;
    qt::PutU32(b, 30, 9);
    cases.push_back({"unknown compression", b});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap32 b(2, 2);
    b.Clear(0x12345678u);
    TMemoryStream s(c.bytes);
    EXPECT_THROW(b.LoadFromStream(s), EPictureError);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Pixel(1, 1), 0x12345678u);
  }
}

TEST(BitmapLoad, RunLengthEncodedEightBits) {
  // 4 x 2, bottom-up: the bottom row is four of entry 1; the top row two of
  // entry 2 and two of entry 0; then the end of the picture.
  TBmpSpec s;
  s.Width = 4;
  s.Height = 2;
  s.Bpp = 8;
  s.Palette = {Color32(1, 1, 1), Color32(50, 60, 70), Color32(200, 10, 20)};
  s.Pixels.assign(8, 0);
  std::vector<std::uint8_t> b = MakeBmp(s);
  const std::uint32_t off = b[10] | (b[11] << 8);
  b.resize(off);
  const std::uint8_t rle[] = {4, 1, 0, 0, 2, 2, 2, 0, 0, 1};
  b.insert(b.end(), std::begin(rle), std::end(rle));
  qt::PutU32(b, 2, static_cast<std::uint32_t>(b.size()));
  qt::PutU32(b, 30, 1);
  qt::PutU32(b, 34, sizeof rle);
  TBitmap32 p = Load(b);
  EXPECT_EQ(p.Pixel(0, 1), Color32(50, 60, 70));
  EXPECT_EQ(p.Pixel(3, 1), Color32(50, 60, 70));
  EXPECT_EQ(p.Pixel(1, 0), Color32(200, 10, 20));
  EXPECT_EQ(p.Pixel(2, 0), Color32(1, 1, 1));
}

TEST(BitmapLoad, PixelOutsideAShortPaletteIsRefused) {
  TBmpSpec s;
  s.Width = 2;
  s.Height = 1;
  s.Bpp = 8;
  s.Palette = {Color32(1, 1, 1), Color32(2, 2, 2)};
  s.Pixels = {1, 5};  // entry 5 of a two-colour palette
  TMemoryStream m(MakeBmp(s));
  TBitmap32 b;
  EXPECT_THROW(b.LoadFromStream(m), EPictureError);
}

TEST(BitmapLoad, ReadsFromTheStreamPosition) {
  std::vector<std::uint8_t> bytes = {1, 2, 3};
  auto bmp = MakeBmp(Variant(24, false));
  bytes.insert(bytes.end(), bmp.begin(), bmp.end());
  TMemoryStream s(bytes);
  s.Position = 3;
  TBitmap32 b;
  b.LoadFromStream(s);
  EXPECT_EQ(b.Width(), 5);
}

TEST(BitmapArithmetic, Div255RoundsToNearestForEveryByteProduct) {
  for (int a = 0; a <= 255; ++a)
    for (int b = -255; b <= 255; ++b) {
      const int x = a * b;
      ASSERT_EQ(Div255(x), static_cast<int>(std::lround(x / 255.0))) << x;
    }
}

TEST(BitmapDraw, OpaqueCopiesAllFourBytesAndIgnoresMasterAlpha) {
  TBitmap32 src(2, 1), dst(2, 1);
  src.SetPixel(0, 0, 0x40112233u);
  src.SetPixel(1, 0, 0x00FFFFFFu);
  dst.Clear(0xFF000000u);
  src.DrawMode = dmOpaque;
  src.MasterAlpha = 0;
  src.DrawTo(dst, 0, 0);
  EXPECT_EQ(dst.Pixel(0, 0), 0x40112233u);
  EXPECT_EQ(dst.Pixel(1, 0), 0x00FFFFFFu);
}

TEST(BitmapDraw, BlendFollowsTheFormula) {
  // S = (A 128, R 200, G 100, B 0) over opaque D = (R 0, G 100, B 255):
  // M 255: a = Div255(128 * 255) = 128; R = Div255(200 * 128) = 100 (100.39),
  //   G stays 100, B = 255 - Div255(255 * 128) = 127, alpha stays 255.
  // M 128: a = Div255(128 * 128) = 64 (64.25); R = Div255(12800) = 50 (50.2),
  //   B = 255 - Div255(255 * 64) = 191.
  // Onto transparent black with M 255: alpha 0 + Div255(255 * 128) = 128, R 100.
  struct Case {
    TColor32 d;
    std::uint8_t master;
    TColor32 want;
  };
  const Case cases[] = {
      {Color32(0, 100, 255), 255, Color32(100, 100, 127)},
      {Color32(0, 100, 255), 128, Color32(50, 100, 191)},
      {0x00000000u, 255, Color32(100, 50, 0, 128)},
  };
  for (const Case& c : cases) {
    TBitmap32 src(1, 1), dst(1, 1);
    src.SetPixel(0, 0, Color32(200, 100, 0, 128));
    src.DrawMode = dmBlend;
    src.MasterAlpha = c.master;
    dst.SetPixel(0, 0, c.d);
    src.DrawTo(dst, 0, 0);
    EXPECT_EQ(dst.Pixel(0, 0), c.want) << std::hex << c.want;
  }
}

TEST(BitmapDraw, BlendEdgesOpaqueStaysOpaqueAndMasterZeroDrawsNothing) {
  TBitmap32 src(1, 1), dst(1, 1);
  src.DrawMode = dmBlend;
  for (int sa = 0; sa <= 255; sa += 15)
    for (int m = 0; m <= 255; m += 17) {
      src.SetPixel(0, 0, Color32(9, 99, 199, static_cast<std::uint8_t>(sa)));
      src.MasterAlpha = static_cast<std::uint8_t>(m);
      dst.SetPixel(0, 0, Color32(250, 5, 50));
      src.DrawTo(dst, 0, 0);
      ASSERT_EQ(AlphaOf(dst.Pixel(0, 0)), 255) << sa << " " << m;
      if (m == 0 || sa == 0) {
        ASSERT_EQ(dst.Pixel(0, 0), Color32(250, 5, 50));
      }
      if (m == 255 && sa == 255) {
        ASSERT_EQ(dst.Pixel(0, 0), Color32(9, 99, 199));
      }
    }
  // Master alpha 0 leaves even a transparent destination untouched.
  src.SetPixel(0, 0, 0xFFFFFFFFu);
  src.MasterAlpha = 0;
  dst.SetPixel(0, 0, 0x00000000u);
  src.DrawTo(dst, 0, 0);
  EXPECT_EQ(dst.Pixel(0, 0), 0x00000000u);
}

TEST(BitmapDraw, BlendMatchesTheFormulaOnManyPixels) {
  // The formula of the header, written out per channel, against the draw.
  auto reference = [](TColor32 s, TColor32 d, int m) {
    const int a = Div255(AlphaOf(s) * m);
    auto ch = [a](int sc, int dc) { return dc + Div255((sc - dc) * a); };
    return Color32(static_cast<std::uint8_t>(ch(RedOf(s), RedOf(d))),
                   static_cast<std::uint8_t>(ch(GreenOf(s), GreenOf(d))),
                   static_cast<std::uint8_t>(ch(BlueOf(s), BlueOf(d))),
                   static_cast<std::uint8_t>(AlphaOf(d) + Div255((255 - AlphaOf(d)) * a)));
  };
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed ^ (seed >> 16) * 2654435761u;
  };
  const int n = 4096;
  TBitmap32 src(n, 1), dst(n, 1), want(n, 1);
  for (int m : {255, 200, 128, 1}) {
    for (int i = 0; i < n; ++i) {
      src.SetPixel(i, 0, next());
      dst.SetPixel(i, 0, i % 3 ? next() : (next() | 0xFF000000u));
      want.SetPixel(i, 0, reference(src.Pixel(i, 0), dst.Pixel(i, 0), m));
    }
    src.DrawMode = dmBlend;
    src.MasterAlpha = static_cast<std::uint8_t>(m);
    src.DrawTo(dst, 0, 0);
    for (int i = 0; i < n; ++i) ASSERT_EQ(dst.Pixel(i, 0), want.Pixel(i, 0)) << i << " master " << m;
  }
}

namespace {

// Source 4 x 3 with pixel (x, y) = 0xFF0000yx; destination 6 x 5 cleared to 0.
// Returns the destination after one opaque draw.
TBitmap32 DrawGrid(int X, int Y, TRectI src) {
  TBitmap32 s(4, 3), d(6, 5);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) s.SetPixel(x, y, 0xFF000000u | (y << 4) | x);
  s.DrawTo(d, X, Y, src);
  return d;
}

// What DrawGrid must give, worked out pixel by pixel: destination (dx, dy)
// shows source (src.Left + dx - X, src.Top + dy - Y) when that lies inside
// both the rectangle and the source.
TColor32 Expected(int X, int Y, TRectI src, int dx, int dy) {
  const int sx = src.Left + dx - X, sy = src.Top + dy - Y;
  if (sx < src.Left || sx >= src.Right || sy < src.Top || sy >= src.Bottom) return 0;
  if (sx < 0 || sy < 0 || sx >= 4 || sy >= 3) return 0;
  return 0xFF000000u | (sy << 4) | sx;
}

}  // namespace

TEST(BitmapDraw, ClipsAtEveryEdgeOfBothBitmaps) {
  struct Case {
    int X, Y;
    TRectI src;
  };
  const Case cases[] = {
      {0, 0, {0, 0, 4, 3}},     {-2, 0, {0, 0, 4, 3}},    {0, -2, {0, 0, 4, 3}},
      {4, 0, {0, 0, 4, 3}},     {0, 3, {0, 0, 4, 3}},     {-2, -1, {0, 0, 4, 3}},
      {5, 4, {0, 0, 4, 3}},     {1, 1, {-1, -1, 5, 4}},   {1, 1, {2, 1, 9, 9}},
      {1, 1, {-5, 0, 2, 3}},    {-3, -3, {-2, -2, 4, 3}}, {6, 0, {0, 0, 4, 3}},
      {0, 5, {0, 0, 4, 3}},     {-4, 0, {0, 0, 4, 3}},    {1, 1, {4, 0, 8, 3}},
      {2000000000, 0, {0, 0, 4, 3}}, {-2000000000, 0, {-2000000000, 0, 4, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y << " src " << c.src.Left << ","
                                    << c.src.Top << "," << c.src.Right << "," << c.src.Bottom);
    TBitmap32 d = DrawGrid(c.X, c.Y, c.src);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(d.Pixel(x, y), Expected(c.X, c.Y, c.src, x, y)) << x << "," << y;
  }
}

TEST(BitmapDraw, EmptyOrInvertedRectanglesDrawNothing) {
  for (TRectI r : {TRectI{2, 1, 2, 3}, TRectI{2, 1, 4, 1}, TRectI{3, 0, 1, 3}, TRectI{0, 3, 4, 0}}) {
    TBitmap32 d = DrawGrid(0, 0, r);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(d.Pixel(x, y), 0u);
  }
  // An empty source bitmap draws nothing either.
  TBitmap32 empty, d(2, 2);
  empty.DrawTo(d, 0, 0);
  EXPECT_EQ(d.Pixel(0, 0), 0u);
}

TEST(BitmapFilters, IntensityToAlphaUsesTheWeights) {
  // (R*61 + G*174 + B*21) shr 8: white 65280/256 = 255, red 15555/256 = 60,
  // green 44370/256 = 173, blue 5355/256 = 20, black 0.
  const TColor32 masks[] = {Color32(255, 255, 255), Color32(255, 0, 0), Color32(0, 255, 0),
                            Color32(0, 0, 255), Color32(0, 0, 0)};
  const int alphas[] = {255, 60, 173, 20, 0};
  TBitmap32 pic(5, 1), mask(5, 1);
  for (int i = 0; i < 5; ++i) {
    pic.SetPixel(i, 0, Color32(1, 2, 3));
    mask.SetPixel(i, 0, masks[i]);
  }
  IntensityToAlpha(pic, mask);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(pic.Pixel(i, 0), Color32(1, 2, 3, static_cast<std::uint8_t>(alphas[i])));
}

TEST(BitmapFilters, IntensityToAlphaTakesTheMaskSize) {
  TBitmap32 pic(2, 2), mask(3, 1);
  pic.Clear(Color32(7, 7, 7));
  pic.DrawMode = dmBlend;
  mask.Clear(Color32(255, 255, 255));
  IntensityToAlpha(pic, mask);
  ASSERT_EQ(pic.Width(), 3);
  ASSERT_EQ(pic.Height(), 1);
  EXPECT_EQ(pic.Pixel(1, 0), Color32(7, 7, 7));
  EXPECT_EQ(pic.Pixel(2, 0), Color32(0, 0, 0));  // outside the old picture
  EXPECT_EQ(pic.DrawMode, dmBlend);
}

TEST(BitmapFilters, ChromaKeyComparesTheColourOnly) {
  TBitmap32 b(4, 1);
  b.SetPixel(0, 0, 0xFFFF00FFu);
  b.SetPixel(1, 0, 0x80FF00FFu);  // half transparent magenta becomes fully transparent
  b.SetPixel(2, 0, 0xFFFE00FFu);  // one step off: untouched
  b.SetPixel(3, 0, 0xFF00FF00u);
  ChromaKey(b, clMagenta32);
  EXPECT_EQ(b.Pixel(0, 0), 0x00FF00FFu);
  EXPECT_EQ(b.Pixel(1, 0), 0x00FF00FFu);
  EXPECT_EQ(b.Pixel(2, 0), 0xFFFE00FFu);
  EXPECT_EQ(b.Pixel(3, 0), 0xFF00FF00u);
}

TEST(BitmapBasics, SizeClearAndCheckedPixels) {
  TBitmap32 b(3, 2);
  EXPECT_EQ(b.Pixel(2, 1), 0u);
  b.Clear();
  EXPECT_EQ(b.Pixel(2, 1), clBlack32);
  EXPECT_THROW(b.Pixel(3, 0), ERangeError);
  EXPECT_THROW(b.Pixel(0, -1), ERangeError);
  b.SetSize(0, 5);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Height(), 0);
  EXPECT_THROW(b.SetSize(TBitmap32::MaxSide + 1, 1), ERangeError);
}

// The count of pixel bytes follows every way a bitmap gets or gives back its
// pixels (4 bytes a pixel), and is back where it was when they are gone.
TEST(BitmapBasics, PixelBytesInUseFollowsEveryBitmap) {
  const long long base = TBitmap32::PixelBytesInUse();
  auto held = [&] { return TBitmap32::PixelBytesInUse() - base; };
  {
    TBitmap32 a(10, 5);
    EXPECT_EQ(held(), 200);
    TBitmap32 b = a;  // a copy has pixels of its own
    EXPECT_EQ(held(), 400);
    TBitmap32 c(std::move(b));  // a move hands them over
    EXPECT_EQ(held(), 400);
    a.SetSize(3, 2);
    EXPECT_EQ(held(), 224);
    a.SetSize(0, 7);  // empty: nothing held
    EXPECT_EQ(held(), 200);
    a = c;
    EXPECT_EQ(held(), 400);
    c.Delete();
    EXPECT_EQ(held(), 200);
    TBitmap32 d = Load(MakeBmp(Variant(24, false)));  // 5 x 3
    EXPECT_EQ(held(), 260);
    std::vector<std::uint8_t> broken = MakeBmp(Variant(24, false));
    broken.resize(broken.size() - 10);
    EXPECT_THROW(Load(broken), EPictureError);
    EXPECT_EQ(held(), 260);
  }
  EXPECT_EQ(held(), 0);
}

TEST(BitmapText, DrawsInTheFontColourWithinTheLineAndClips) {
  TBitmap32 b(80, 20);
  b.Clear(clBlack32);
  b.Font.Color = Color32(255, 255, 0);
  ASSERT_EQ(b.Font.Height, 13);
  ASSERT_TRUE(b.Font.Bold);
  b.TextOut(2, 2, "Fps 60");
  int lit = 0, full = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 80; ++x) {
      const TColor32 p = b.Pixel(x, y);
      if (p != clBlack32) {
        ++lit;
        EXPECT_GE(y, 2);
        EXPECT_LT(y, 2 + b.TextHeight("Fps 60"));
        EXPECT_EQ(BlueOf(p), 0);  // yellow over black mixes only red and green
        EXPECT_EQ(AlphaOf(p), 255);
      }
      if (p == Color32(255, 255, 0)) ++full;
    }
  }
  EXPECT_GT(lit, 30);
  EXPECT_GT(full, 5);
  const int w = b.TextWidth("Fps 60");
  EXPECT_GT(w, 25);
  EXPECT_LT(w, 60);
  // Text running off every edge stays inside the bitmap (the sanitizers watch).
  b.TextOut(-10, -8, "Edge \x80 text");
  b.TextOut(70, 15, "Edge text");
}

TEST(BitmapText, TheDefaultFontIsLiberationSansBold) {
  const std::string file = FontFileName(TFont32{});
  EXPECT_NE(file.find("LiberationSans-Bold"), std::string::npos) << file;
}

TEST(BitmapText, Cp1252MapsTheHighControlRange) {
  EXPECT_EQ(Cp1252ToUnicode(0x80), U'\u20AC');
  EXPECT_EQ(Cp1252ToUnicode(0x9F), U'\u0178');
  EXPECT_EQ(Cp1252ToUnicode(0xE4), U'\u00E4');
  EXPECT_EQ(Cp1252ToUnicode('A'), U'A');
}

// ---- The blend kernels: each one against the rule, every case ----

namespace {

// The rule of the header for one pixel, channel by channel.
TColor32 RuleBlend(TColor32 s, TColor32 d, int m) {
  const int a = Div255(AlphaOf(s) * m);
  auto ch = [a](int sc, int dc) { return static_cast<std::uint8_t>(dc + Div255((sc - dc) * a)); };
  return Color32(ch(RedOf(s), RedOf(d)), ch(GreenOf(s), GreenOf(d)), ch(BlueOf(s), BlueOf(d)),
                 static_cast<std::uint8_t>(AlphaOf(d) + Div255((255 - AlphaOf(d)) * a)));
}

std::vector<TBlendKernel> Kernels() {
  std::vector<TBlendKernel> k;
  for (TBlendKernel each : {TBlendKernel::Portable, TBlendKernel::Sse2, TBlendKernel::Avx2})
    if (BlendKernelAvailable(each)) k.push_back(each);
  return k;
}

const char* KernelName(TBlendKernel k) {
  return k == TBlendKernel::Portable ? "portable" : k == TBlendKernel::Sse2 ? "SSE2" : "AVX2";
}

}  // namespace

TEST(BlendKernels, ThePortableOneIsAlwaysThere) {
  EXPECT_TRUE(BlendKernelAvailable(TBlendKernel::Portable));
  EXPECT_FALSE(Kernels().empty());
}

// Every source channel, destination channel and weight: with master alpha 255
// the weight is the source alpha itself, so one row of 65536 pixels per weight
// a holds every pair (S.C, D.C) in each colour channel (the channels take the
// pair through different byte permutations, so each lane of a vector kernel
// sees them all) and every destination alpha.
TEST(BlendKernels, EveryChannelPairAtEveryWeightFollowsTheRule) {
  // Div255 of every product (S.C - D.C) * a, looked up (raw pointers and
  // one memcmp a row keep this quick in a debug build).
  std::vector<int> divTable(2 * 65025 + 1);
  for (int x = -65025; x <= 65025; ++x) divTable[x + 65025] = Div255(x);
  const int* div = divTable.data() + 65025;
  const int n = 65536;
  std::vector<TColor32> srcRow(n), dstRow(n), wantRow(n), gotRow(n);
  TColor32 *src = srcRow.data(), *dst = dstRow.data(), *want = wantRow.data(), *got = gotRow.data();
  for (int a = 0; a <= 255; ++a) {
    for (int i = 0; i < n; ++i) {
      const int sc = i >> 8, dc = i & 255;
      const int sr = sc, sg = 255 - sc, sb = sc ^ 0xA5;
      const int dr = dc, dg = dc ^ 0x3C, db = 255 - dc;
      src[i] = (TColor32(a) << 24) | (TColor32(sr) << 16) | (TColor32(sg) << 8) | TColor32(sb);
      dst[i] = (TColor32(dc) << 24) | (TColor32(dr) << 16) | (TColor32(dg) << 8) | TColor32(db);
      want[i] = (TColor32(dc + div[(255 - dc) * a]) << 24) | (TColor32(dr + div[(sr - dr) * a]) << 16) |
                (TColor32(dg + div[(sg - dg) * a]) << 8) | TColor32(db + div[(sb - db) * a]);
    }
    for (TBlendKernel k : Kernels()) {
      std::memcpy(got, dst, n * sizeof(TColor32));
      BlendSpan(got, src, n, 255, k);
      if (std::memcmp(got, want, n * sizeof(TColor32)) == 0) continue;
      int i = 0;
      while (got[i] == want[i]) ++i;
      ASSERT_EQ(got[i], want[i]) << KernelName(k) << " a " << a << " S.C " << (i >> 8) << " D.C " << (i & 255);
    }
  }
}

// Every source alpha under every master alpha: the weight a = Div255(S.A * M).
TEST(BlendKernels, EveryMasterAndSourceAlphaGivesTheRuleWeight) {
  std::uint32_t seed = 777;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed ^ (seed >> 15);
  };
  const int n = 256 * 3;
  std::vector<TColor32> src(n), dst(n), got(n);
  for (int m = 0; m <= 255; ++m) {
    for (int i = 0; i < n; ++i) {
      // Source alphas 0..255 three times: with white over transparent black,
      // then with random colours over random pixels.
      const std::uint8_t sa = static_cast<std::uint8_t>(i & 255);
      src[i] = i < 256 ? Color32(255, 255, 255, sa) : ((next() & 0x00FFFFFFu) | (TColor32{sa} << 24));
      dst[i] = i < 256 ? 0u : next();
    }
    for (TBlendKernel k : Kernels()) {
      got = dst;
      BlendSpan(got.data(), src.data(), n, static_cast<std::uint8_t>(m), k);
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(got[i], RuleBlend(src[i], dst[i], m)) << KernelName(k) << " master " << m << " pixel " << i;
      // White over transparent black shows the weight itself in every channel.
      for (int i = 0; i < 256; ++i) ASSERT_EQ(BlueOf(got[i]), Div255(i * m)) << KernelName(k);
    }
  }
}

// Runs of every length 0..40 from every start 0..3, the source made of
// stretches of weight 0, of weight 255, of 0 and 255 mixed, and of partial
// weights (the cases a vector kernel treats apart); pixels outside the run
// stay as they were.
TEST(BlendKernels, EveryLengthAndStartOfMixedRuns) {
  std::uint32_t seed = 4242;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed ^ (seed >> 13);
  };
  const int size = 48;
  for (int pattern = 0; pattern < 24; ++pattern) {
    std::vector<TColor32> src(size), dst(size);
    for (int i = 0; i < size; ++i) {
      const TColor32 colour = next() & 0x00FFFFFFu;
      const int kind = (pattern + i / (1 + pattern % 5)) % 4;
      const TColor32 alpha = kind == 0 ? 0u : kind == 1 ? 255u : kind == 2 ? (next() & 1) * 255u : next() & 255u;
      src[i] = colour | (alpha << 24);
      dst[i] = next();
    }
    for (int m : {255, 254, 128, 1}) {
      for (int start = 0; start < 4; ++start)
        for (int len = 0; start + len <= size && len <= 40; ++len)
          for (TBlendKernel k : Kernels()) {
            std::vector<TColor32> got = dst;
            BlendSpan(got.data() + start, src.data() + start, len, static_cast<std::uint8_t>(m), k);
            for (int i = 0; i < size; ++i) {
              const bool inside = i >= start && i < start + len;
              ASSERT_EQ(got[i], inside ? RuleBlend(src[i], dst[i], m) : dst[i])
                  << KernelName(k) << " pattern " << pattern << " master " << m << " start " << start
                  << " length " << len << " pixel " << i;
            }
          }
    }
  }
}

// A drawn rectangle of a larger picture onto a larger picture: the rows keep
// their own strides, and the pixels around the rectangle are left alone.
TEST(BlendKernels, DrawToBlendsARectangleRowByRow) {
  std::uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed ^ (seed >> 16);
  };
  TBitmap32 src(53, 21), dst(61, 30);
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) {
      const TColor32 alpha = x < 7 ? 0u : x < 25 ? 255u : x < 30 ? (next() & 1) * 255u : next() & 255u;
      src.SetPixel(x, y, (next() & 0x00FFFFFFu) | (alpha << 24));
    }
  for (int y = 0; y < dst.Height(); ++y)
    for (int x = 0; x < dst.Width(); ++x) dst.SetPixel(x, y, next());
  const TBitmap32 before = dst;
  src.DrawMode = dmBlend;
  src.MasterAlpha = 255;
  const TRectI part{3, 2, 50, 19};
  src.DrawTo(dst, 9, 5, part);
  for (int y = 0; y < dst.Height(); ++y)
    for (int x = 0; x < dst.Width(); ++x) {
      const int sx = x - 9 + part.Left, sy = y - 5 + part.Top;
      const bool inside = sx >= part.Left && sx < part.Right && sy >= part.Top && sy < part.Bottom;
      ASSERT_EQ(dst.Pixel(x, y), inside ? RuleBlend(src.Pixel(sx, sy), before.Pixel(x, y), 255) : before.Pixel(x, y))
          << x << " " << y;
    }
}
