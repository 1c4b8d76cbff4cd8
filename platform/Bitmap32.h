// Our 32-bit bitmap: the pictures the renderer draws from and into.
//
// Pixels are TColor32 values 0xAARRGGBB (alpha in the top byte, blue in the
// lowest), stored row by row from the top, Width pixels a row, no padding.
//
// Rules of drawing (DrawTo), pinned by tests/test_bitmap.cpp:
// - The source's DrawMode decides how its pixels reach the destination:
//   dmOpaque copies all four bytes of each pixel and ignores MasterAlpha;
//   dmBlend mixes each source pixel over the destination pixel.
// - Blend: with S the source pixel, D the destination pixel and M the source's
//   MasterAlpha, the weight is a = Div255(S.A * M), and for each colour
//   channel C the result is D.C + Div255((S.C - D.C) * a), its alpha
//   D.A + Div255((255 - D.A) * a). Div255(x) is x / 255 rounded to the nearest
//   integer (exact for every product of two bytes, negative ones included by
//   symmetry). So a = 255 copies the colour, a = 0 leaves the destination as
//   it was, and a blend onto an opaque pixel leaves it opaque.
// - MasterAlpha 0 in dmBlend draws nothing.
// - A source rectangle is cut to the source bitmap first (the destination
//   point moves with a cut left or top edge), then to the destination bitmap;
//   an empty or inverted rectangle, or one that ends up empty, draws nothing.
//   Drawing never reads or writes outside either bitmap.
// - Integer arithmetic only; no allocation during a draw.
//
// Loading (LoadFromStream) reads a Windows BMP image from the stream's
// position: 1-, 4- and 8-bit palettes, 16, 24 and 32 bits, bottom-up and
// top-down rows, RLE4/RLE8. Pixels of pictures below 32 bits get alpha 255; a
// 32-bit picture keeps its alpha bytes, except that one whose alpha bytes are
// all 0 (the usual output of tools that write no alpha) is taken as opaque.
// Data that is not such a picture, a truncated one or one whose header
// promises more than the data holds raises EPictureError and leaves the bitmap
// as it was.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Stream.h"

namespace q {

using TColor32 = std::uint32_t;

constexpr TColor32 clBlack32 = 0xFF000000u;
constexpr TColor32 clWhite32 = 0xFFFFFFFFu;
constexpr TColor32 clMagenta32 = 0xFFFF00FFu;

constexpr std::uint8_t AlphaOf(TColor32 c) { return static_cast<std::uint8_t>(c >> 24); }
constexpr std::uint8_t RedOf(TColor32 c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr std::uint8_t GreenOf(TColor32 c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t BlueOf(TColor32 c) { return static_cast<std::uint8_t>(c); }
constexpr TColor32 Color32(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
  return (static_cast<TColor32>(a) << 24) | (static_cast<TColor32>(r) << 16) |
         (static_cast<TColor32>(g) << 8) | b;
}
// x / 255 rounded to the nearest integer, for |x| <= 255 * 255.
constexpr int Div255(int x) {
  if (x < 0) return -Div255(-x);
  x += 128;
  return (x + (x >> 8)) >> 8;
}

enum TDrawMode : std::uint8_t { dmOpaque = 0, dmBlend = 1 };

// Left, Top inclusive; Right, Bottom exclusive.
struct TRectI {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TRectI&) const = default;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

// The font text is drawn in. Name is looked up through fontconfig; Height is
// the character height in pixels (the em size).
struct TFont32 {
  std::string Name = "Liberation Sans";
  int Height = 13;
  bool Bold = true;
  TColor32 Color = clWhite32;
  bool operator==(const TFont32&) const = default;
};

// The allocator of the bitmaps' pixels: std::allocator's memory, with a
// count of the bytes it holds at the moment (TBitmap32::PixelBytesInUse).
namespace bitmap_detail {
inline std::atomic<long long> PixelBytes{0};
template <class T>
struct TPixelAllocator {
  using value_type = T;
  TPixelAllocator() = default;
  template <class U>
  TPixelAllocator(const TPixelAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    T* p = std::allocator<T>{}.allocate(n);
    PixelBytes.fetch_add(static_cast<long long>(n * sizeof(T)), std::memory_order_relaxed);
    return p;
  }
  void deallocate(T* p, std::size_t n) noexcept {
    PixelBytes.fetch_sub(static_cast<long long>(n * sizeof(T)), std::memory_order_relaxed);
    std::allocator<T>{}.deallocate(p, n);
  }
  template <class U>
  bool operator==(const TPixelAllocator<U>&) const noexcept {
    return true;
  }
};
}  // namespace bitmap_detail

class TBitmap32 {
 public:
  // Largest side and pixel count a bitmap may have; larger sizes raise ERangeError.
  static constexpr int MaxSide = 16384;
  static constexpr long long MaxPixels = 64ll * 1024 * 1024;

  TBitmap32() = default;
  TBitmap32(int width, int height) { SetSize(width, height); }
  TBitmap32(const TBitmap32&) = default;
  TBitmap32& operator=(const TBitmap32&) = default;
  TBitmap32(TBitmap32&&) noexcept = default;
  TBitmap32& operator=(TBitmap32&&) noexcept = default;

  // The bytes the pixels of all bitmaps hold at the moment, every copy and
  // temporary included: the memory checks of the long runs tell the pictures
  // (whose sizes follow what is on the screen) from the rest of the heap.
  static long long PixelBytesInUse() { return bitmap_detail::PixelBytes.load(std::memory_order_relaxed); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  TRectI BoundsRect() const { return {0, 0, width_, height_}; }

  // New size; keeps nothing of the old pixels: every pixel becomes 0
  // (transparent black). A negative size counts as 0.
  void SetSize(int width, int height);
  // Every pixel becomes c.
  void Clear(TColor32 c = clBlack32);
  // Sets size 0 x 0 and gives the memory back.
  void Delete();

  TColor32* Bits() { return pixels_.data(); }
  const TColor32* Bits() const { return pixels_.data(); }
  TColor32* ScanLine(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const TColor32* ScanLine(int y) const {
    return pixels_.data() + static_cast<std::size_t>(y) * width_;
  }
  // Checked pixel access: outside the bitmap Pixel raises ERangeError.
  TColor32 Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor32 c);

  // Draw mode and master alpha with which this bitmap is drawn onto others.
  TDrawMode DrawMode = dmOpaque;
  std::uint8_t MasterAlpha = 255;
  // Font of TextOut.
  TFont32 Font;

  // Reads a BMP image (see above); the bitmap takes its size.
  void LoadFromStream(TMemoryStream& Stream);

  // Whole bitmap, or the rectangle Src of it, to (X, Y) of Dest in this
  // bitmap's draw mode. Dest must be another bitmap (onto itself nothing is drawn).
  void DrawTo(TBitmap32& Dest, int X, int Y) const;
  void DrawTo(TBitmap32& Dest, int X, int Y, const TRectI& Src) const;

  // Draws 8-bit text (Windows-1252) in Font with its top-left at (X, Y),
  // blended by the glyphs' coverage, cut at the bitmap's edges. The font is
  // found and opened on first use; a font that cannot be had raises EGameError.
  void TextOut(int X, int Y, const std::string& Text);
  // Advance width and line height of Text in Font, in pixels.
  int TextWidth(const std::string& Text) const;
  int TextHeight(const std::string& Text) const;

  // Damage tracking, off by default (and then without cost beyond one test
  // per write). While on, every write through this class adds the rectangle
  // it touched, cut to the bitmap: DrawTo onto it, TextOut, SetPixel, Clear,
  // SetSize, Delete, LoadFromStream, IntensityToAlpha, ChromaKey and an
  // assignment to it (the last five count as the whole bitmap). Writes
  // through Bits() or ScanLine() are not seen. A copy starts untracked; an
  // assignment keeps the destination's tracking. A list that grows past
  // MaxDamageRects turns into "the whole bitmap".
  static constexpr std::size_t MaxDamageRects = 1024;
  void SetDamageTracking(bool On);
  bool DamageTracking() const { return damage_.On; }
  // The rectangles written since the last call (the whole bitmap once when
  // it changed as a whole), and an empty list from then on.
  std::vector<TRectI> TakeDamage();
  // The same into Out (its old contents dropped); the two lists trade their
  // memory, so a caller that keeps Out allocates nothing in steady use.
  void TakeDamage(std::vector<TRectI>& Out);
  // Adds R (cut to the bitmap) while tracking is on.
  void AddDamage(const TRectI& R) {
    if (damage_.On) NoteDamage(R);
  }

 private:
  struct TDamage {
    bool On = false, Whole = false;
    std::vector<TRectI> Rects;
    TDamage() = default;
    TDamage(const TDamage&) {}
    TDamage(TDamage&&) noexcept {}
    TDamage& operator=(const TDamage&) {
      Changed();
      return *this;
    }
    TDamage& operator=(TDamage&&) noexcept {
      Changed();
      return *this;
    }
    ~TDamage() = default;
    void Changed() {
      if (!On) return;
      Whole = true;
      Rects.clear();
    }
  };
  void NoteDamage(const TRectI& R);
  void WholeDamaged() { damage_.Changed(); }
  friend void IntensityToAlpha(TBitmap32& Dest, const TBitmap32& Mask);
  friend void ChromaKey(TBitmap32& Bitmap, TColor32 Key);

  int width_ = 0, height_ = 0;
  std::vector<TColor32, bitmap_detail::TPixelAllocator<TColor32>> pixels_;
  TDamage damage_;
};

// Each pixel of Dest keeps its colour and takes as alpha the intensity of the
// pixel of Mask at the same place, (R * 61 + G * 174 + B * 21) shr 8. Dest is
// first given Mask's size (the two are made with one size; pixels outside
// the old picture are transparent black).
void IntensityToAlpha(TBitmap32& Dest, const TBitmap32& Mask);

// Every pixel whose colour part (the low 24 bits) equals that of Key gets
// alpha 0 and keeps its colour.
void ChromaKey(TBitmap32& Bitmap, TColor32 Key);

// The ways a blend can be worked out: pixel by pixel in plain integer
// arithmetic, or with the SSE2 or AVX2 vector instructions where the
// processor has them. All give the same pixels; DrawTo takes the fastest one
// available.
enum class TBlendKernel : std::uint8_t { Portable, Sse2, Avx2 };
bool BlendKernelAvailable(TBlendKernel Kernel);

// Blends the Count pixels of Src over those of Dest by the rule above with
// the given master alpha, as DrawTo does in dmBlend (the two runs must not
// overlap), by the given kernel or, when the processor lacks it, the best
// one below it; without a kernel, by the fastest.
void BlendSpan(TColor32* Dest, const TColor32* Src, int Count, std::uint8_t MasterAlpha,
               TBlendKernel Kernel);
void BlendSpan(TColor32* Dest, const TColor32* Src, int Count, std::uint8_t MasterAlpha);

// The font file fontconfig gives for Font's name and boldness; EGameError
// when there is none.
std::string FontFileName(const TFont32& Font);

// The Windows-1252 character of an 8-bit code as a Unicode code point (codes
// that code page leaves undefined map to themselves).
char32_t Cp1252ToUnicode(std::uint8_t c);

}  // namespace q
