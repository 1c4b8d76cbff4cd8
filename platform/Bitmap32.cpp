#include "platform/Bitmap32.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/Errors.h"

namespace q {

void TBitmap32::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width > MaxSide || height > MaxSide ||
      static_cast<long long>(width) * height > MaxPixels)
    throw ERangeError("Bitmap size " + std::to_string(width) + " x " + std::to_string(height) +
                      " is too large");
  if (width == 0 || height == 0) width = height = 0;
  std::vector<TColor32> fresh(static_cast<std::size_t>(width) * height, 0u);
  pixels_.swap(fresh);
  width_ = width;
  height_ = height;
}

void TBitmap32::Clear(TColor32 c) { std::fill(pixels_.begin(), pixels_.end(), c); }

void TBitmap32::Delete() {
  std::vector<TColor32>().swap(pixels_);
  width_ = height_ = 0;
}

TColor32 TBitmap32::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    throw ERangeError("Pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                      ") outside the bitmap");
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void TBitmap32::SetPixel(int x, int y, TColor32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_)
    throw ERangeError("Pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                      ") outside the bitmap");
  pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
}

void TBitmap32::DrawTo(TBitmap32& Dest, int X, int Y) const { DrawTo(Dest, X, Y, BoundsRect()); }

namespace {

// Div255 of two 16-bit lanes at once (bits 0..15 and 16..31), each lane at
// most 255 * 255: (x + 128 + ((x + 128) >> 8)) >> 8 per lane. No lane carries
// into the other, so each gives exactly Div255 of its value.
inline std::uint32_t Div255Lanes(std::uint32_t x) {
  x += 0x00800080u;
  return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// The blend of the header in two lanes. Per colour channel
// D.C + Div255((S.C - D.C) * a) = Div255(D.C * (255 - a) + S.C * a), since
// n + round(v) = round(n + v) and v = k / 255 is never half-way; and the alpha
// D.A + Div255((255 - D.A) * a) = Div255(D.A * (255 - a) + 255 * a), the same
// mix with a source alpha of 255. No branches: a = 0 gives D exactly and
// a = 255 gives S with alpha 255, and the loop vectorises.
inline TColor32 BlendPixel(TColor32 s, TColor32 d, std::uint32_t master) {
  const std::uint32_t t = (s >> 24) * master + 128;
  const std::uint32_t a = (t + (t >> 8)) >> 8;  // Div255(S.A * M)
  const std::uint32_t na = 255 - a;
  const std::uint32_t rb = (d & 0x00FF00FFu) * na + (s & 0x00FF00FFu) * a;
  const std::uint32_t ag = ((d >> 8) & 0x00FF00FFu) * na + (((s >> 8) & 0xFFu) | 0x00FF0000u) * a;
  return Div255Lanes(rb) | (Div255Lanes(ag) << 8);
}

}  // namespace

void TBitmap32::DrawTo(TBitmap32& Dest, int X, int Y, const TRectI& Src) const {
  if (&Dest == this) return;
  if (DrawMode == dmBlend && MasterAlpha == 0) return;
  // Work in 64 bits so that no sum of extreme coordinates overflows.
  long long sl = Src.Left, st = Src.Top, sr = Src.Right, sb = Src.Bottom;
  long long dx = X, dy = Y;
  if (sl >= sr || st >= sb) return;
  // Cut to the source.
  if (sl < 0) { dx -= sl; sl = 0; }
  if (st < 0) { dy -= st; st = 0; }
  sr = std::min<long long>(sr, width_);
  sb = std::min<long long>(sb, height_);
  if (sl >= sr || st >= sb) return;
  // Cut to the destination.
  if (dx < 0) { sl -= dx; dx = 0; }
  if (dy < 0) { st -= dy; dy = 0; }
  sr = std::min<long long>(sr, sl + (Dest.width_ - dx));
  sb = std::min<long long>(sb, st + (Dest.height_ - dy));
  if (sl >= sr || st >= sb) return;

  const int w = static_cast<int>(sr - sl);
  const int h = static_cast<int>(sb - st);
  const int srcX = static_cast<int>(sl), srcY = static_cast<int>(st);
  const int dstX = static_cast<int>(dx), dstY = static_cast<int>(dy);
  if (DrawMode == dmOpaque) {
    for (int row = 0; row < h; ++row)
      std::memcpy(Dest.ScanLine(dstY + row) + dstX, ScanLine(srcY + row) + srcX,
                  static_cast<std::size_t>(w) * sizeof(TColor32));
    return;
  }
  const std::uint32_t master = MasterAlpha;
  for (int row = 0; row < h; ++row) {
    const TColor32* s = ScanLine(srcY + row) + srcX;
    TColor32* d = Dest.ScanLine(dstY + row) + dstX;
    for (int i = 0; i < w; ++i) d[i] = BlendPixel(s[i], d[i], master);
  }
}

void IntensityToAlpha(TBitmap32& Dest, const TBitmap32& Mask) {
  if (Dest.Width() != Mask.Width() || Dest.Height() != Mask.Height()) {
    TBitmap32 resized(Mask.Width(), Mask.Height());
    const int w = std::min(Dest.Width(), resized.Width());
    for (int y = 0; y < std::min(Dest.Height(), resized.Height()); ++y)
      std::memcpy(resized.ScanLine(y), Dest.ScanLine(y), static_cast<std::size_t>(w) * 4);
    TDrawMode mode = Dest.DrawMode;
    std::uint8_t master = Dest.MasterAlpha;
    TFont32 font = Dest.Font;
    Dest = std::move(resized);
    Dest.DrawMode = mode;
    Dest.MasterAlpha = master;
    Dest.Font = font;
  }
  const std::size_t n = static_cast<std::size_t>(Mask.Width()) * Mask.Height();
  TColor32* d = Dest.Bits();
  const TColor32* m = Mask.Bits();
  for (std::size_t i = 0; i < n; ++i) {
    const TColor32 mp = m[i];
    const TColor32 alpha = (RedOf(mp) * 61u + GreenOf(mp) * 174u + BlueOf(mp) * 21u) >> 8;
    d[i] = (d[i] & 0x00FFFFFFu) | (alpha << 24);
  }
}

void ChromaKey(TBitmap32& Bitmap, TColor32 Key) {
  const TColor32 key = Key & 0x00FFFFFFu;
  const std::size_t n = static_cast<std::size_t>(Bitmap.Width()) * Bitmap.Height();
  TColor32* p = Bitmap.Bits();
  for (std::size_t i = 0; i < n; ++i)
    if ((p[i] & 0x00FFFFFFu) == key) p[i] = key;
}

// ---------------------------------------------------------------------------
// BMP loading. The header is checked here against the data first, so that no
// header can make the reader allocate or read more than the data holds; the
// pixels are then decoded by SDL's reader and converted once to our format.

namespace {

struct TSurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using TSurfacePtr = std::unique_ptr<SDL_Surface, TSurfaceFree>;

[[noreturn]] void BadBmp(const std::string& why) {
  throw EPictureError("Bitmap image is not valid: " + why);
}

std::uint32_t U32At(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t U16At(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void CheckBmpHeader(const std::uint8_t* data, std::size_t size) {
  if (size < 26) BadBmp("too short");
  if (data[0] != 'B' || data[1] != 'M') BadBmp("no BM signature");
  const std::uint32_t offBits = U32At(data + 10);
  const std::uint32_t hdrSize = U32At(data + 14);
  long long width, height;
  unsigned planes, bpp;
  std::uint32_t compression = 0, clrUsed = 0;
  if (hdrSize == 12) {
    width = U16At(data + 18);
    height = U16At(data + 20);
    planes = U16At(data + 22);
    bpp = U16At(data + 24);
  } else if (hdrSize == 40 || hdrSize == 52 || hdrSize == 56 || hdrSize == 108 || hdrSize == 124) {
    if (size < 14ull + hdrSize) BadBmp("truncated header");
    width = static_cast<std::int32_t>(U32At(data + 18));
    height = static_cast<std::int32_t>(U32At(data + 22));
    planes = U16At(data + 26);
    bpp = U16At(data + 28);
    compression = U32At(data + 30);
    clrUsed = U32At(data + 46);
  } else {
    BadBmp("unknown header size " + std::to_string(hdrSize));
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > TBitmap32::MaxSide || height > TBitmap32::MaxSide ||
      width * height > TBitmap32::MaxPixels)
    BadBmp("bad size " + std::to_string(width) + " x " + std::to_string(height));
  if (planes != 1) BadBmp("bad plane count");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    BadBmp("bad bit depth " + std::to_string(bpp));
  const bool rle = compression == 1 || compression == 2;
  if (compression == 1 && bpp != 8) BadBmp("RLE8 needs 8 bits");
  if (compression == 2 && bpp != 4) BadBmp("RLE4 needs 4 bits");
  if (compression == 3 && bpp != 16 && bpp != 32) BadBmp("bit fields need 16 or 32 bits");
  if (compression > 3) BadBmp("unsupported compression " + std::to_string(compression));
  if (rle && topDown) BadBmp("top-down RLE");
  unsigned long long headersEnd = 14ull + hdrSize;
  if (hdrSize == 40 && compression == 3) headersEnd += 12;  // the three masks
  if (bpp <= 8) {
    const unsigned long long maxColors = 1ull << bpp;
    if (clrUsed > maxColors) BadBmp("palette larger than the bit depth allows");
    const unsigned long long colors = clrUsed ? clrUsed : maxColors;
    headersEnd += colors * (hdrSize == 12 ? 3 : 4);
  }
  if (headersEnd > size) BadBmp("truncated palette");
  if (offBits < 14 + 12 || offBits >= size) BadBmp("pixel data offset outside the file");
  if (!rle) {
    const unsigned long long rowBytes = ((static_cast<unsigned long long>(width) * bpp + 31) / 32) * 4;
    if (offBits + rowBytes * static_cast<unsigned long long>(height) > size)
      BadBmp("truncated pixel data");
  }
}

}  // namespace

void TBitmap32::LoadFromStream(TMemoryStream& Stream) {
  const std::uint8_t* data = Stream.Memory() + Stream.Position;
  const std::size_t size = Stream.Remaining();
  CheckBmpHeader(data, size);
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(std::min<std::size_t>(size, 0x7FFFFFFF)));
  if (!rw) BadBmp(SDL_GetError());
  TSurfacePtr surface(SDL_LoadBMP_RW(rw, 1));
  if (!surface) BadBmp(SDL_GetError());
  const int bpp = surface->format->BitsPerPixel;
  const bool hadAlpha = bpp == 32 && surface->format->Amask != 0;
  TSurfacePtr argb(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!argb) BadBmp(SDL_GetError());
  TBitmap32 fresh(argb->w, argb->h);
  if (SDL_MUSTLOCK(argb.get())) SDL_LockSurface(argb.get());
  bool anyAlpha = false;
  for (int y = 0; y < argb->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint8_t*>(argb->pixels) +
                      static_cast<std::size_t>(y) * argb->pitch;
    TColor32* out = fresh.ScanLine(y);
    std::memcpy(out, row, static_cast<std::size_t>(argb->w) * 4);
    if (!hadAlpha) {
      for (int x = 0; x < argb->w; ++x) out[x] |= 0xFF000000u;
    } else {
      for (int x = 0; x < argb->w && !anyAlpha; ++x) anyAlpha = (out[x] >> 24) != 0;
    }
  }
  if (SDL_MUSTLOCK(argb.get())) SDL_UnlockSurface(argb.get());
  if (hadAlpha && !anyAlpha) {
    TColor32* p = fresh.Bits();
    for (std::size_t i = 0, n = static_cast<std::size_t>(fresh.width_) * fresh.height_; i < n; ++i)
      p[i] |= 0xFF000000u;
  }
  width_ = fresh.width_;
  height_ = fresh.height_;
  pixels_.swap(fresh.pixels_);
}

char32_t Cp1252ToUnicode(std::uint8_t c) {
  static constexpr char16_t high[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (c >= 0x80 && c < 0xA0) return high[c - 0x80];
  return c;
}

}  // namespace q
