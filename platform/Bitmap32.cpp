#include "platform/Bitmap32.h"

#include <SDL.h>

#ifdef __SSE2__
#include <emmintrin.h>
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define QUILLORY_BLEND_AVX2 1
#endif
#endif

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
  decltype(pixels_) fresh(static_cast<std::size_t>(width) * height, 0u);
  pixels_.swap(fresh);
  width_ = width;
  height_ = height;
  WholeDamaged();
}

void TBitmap32::Clear(TColor32 c) {
  std::fill(pixels_.begin(), pixels_.end(), c);
  WholeDamaged();
}

void TBitmap32::Delete() {
  decltype(pixels_)().swap(pixels_);
  width_ = height_ = 0;
  WholeDamaged();
}

void TBitmap32::SetDamageTracking(bool On) {
  if (damage_.On == On) return;
  damage_.On = On;
  damage_.Whole = false;
  damage_.Rects.clear();
}

std::vector<TRectI> TBitmap32::TakeDamage() {
  std::vector<TRectI> out;
  TakeDamage(out);
  return out;
}

void TBitmap32::TakeDamage(std::vector<TRectI>& Out) {
  Out.clear();
  if (damage_.Whole) {
    if (!Empty()) Out.push_back(BoundsRect());
  } else {
    Out.swap(damage_.Rects);
  }
  damage_.Rects.clear();
  damage_.Whole = false;
}

void TBitmap32::NoteDamage(const TRectI& R) {
  if (damage_.Whole) return;
  const TRectI c{std::max(R.Left, 0), std::max(R.Top, 0), std::min(R.Right, width_), std::min(R.Bottom, height_)};
  if (c.Left >= c.Right || c.Top >= c.Bottom) return;
  if (damage_.Rects.size() >= MaxDamageRects) {
    damage_.Changed();
    return;
  }
  damage_.Rects.push_back(c);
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
  AddDamage({x, y, x + 1, y + 1});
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
// a = 255 gives S with alpha 255.
inline TColor32 BlendPixel(TColor32 s, TColor32 d, std::uint32_t master) {
  const std::uint32_t t = (s >> 24) * master + 128;
  const std::uint32_t a = (t + (t >> 8)) >> 8;  // Div255(S.A * M)
  const std::uint32_t na = 255 - a;
  const std::uint32_t rb = (d & 0x00FF00FFu) * na + (s & 0x00FF00FFu) * a;
  const std::uint32_t ag = ((d >> 8) & 0x00FF00FFu) * na + (((s >> 8) & 0xFFu) | 0x00FF0000u) * a;
  return Div255Lanes(rb) | (Div255Lanes(ag) << 8);
}

void BlendRowByPixel(TColor32* d, const TColor32* s, int n, std::uint32_t master) {
  for (int i = 0; i < n; ++i) d[i] = BlendPixel(s[i], d[i], master);
}

// A rectangle of w x h pixels: rows dStride and sStride pixels apart.
struct TBlendRect {
  TColor32* d;
  std::ptrdiff_t dStride;
  const TColor32* s;
  std::ptrdiff_t sStride;
  int w, h;
  std::uint32_t master;
};

void BlendRectByPixel(const TBlendRect& r) {
  for (int row = 0; row < r.h; ++row)
    BlendRowByPixel(r.d + row * r.dStride, r.s + row * r.sStride, r.w, r.master);
}

#ifdef __SSE2__
// The same blend in 16-bit lanes, eight pixels a round. A pixel's 32 bits hold
// two lanes: masked with 0x00FF00FF they give B and R, shifted right by 8 per
// lane G and A, so one weight a standing in both lanes serves all four
// channels. Div255(x) for 0 <= x <= 255 * 255 is (t * 257) >> 16 with
// t = x + 128, the same value as (t + (t >> 8)) >> 8 since
// floor((t + floor(t / 256)) / 256) = floor((t + t / 256) / 256), and
// (t * 257) >> 16 is one unsigned high multiply. No lane leaves 16 bits:
// D.C * (255 - a) + S.C * a + 128 <= 255 * 255 + 128 < 65536.
struct TBlendConsts {
  __m128i zero = _mm_setzero_si128();
  __m128i round = _mm_set1_epi16(128);
  __m128i mul = _mm_set1_epi16(257);
  __m128i full = _mm_set1_epi16(255);
  __m128i low = _mm_set1_epi32(0x00FF00FF);
  __m128i alphaByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  __m128i master;
  explicit TBlendConsts(std::uint32_t m) : master(_mm_set1_epi16(static_cast<short>(m))) {}
};

inline __m128i Div255x8(__m128i x, const TBlendConsts& k) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, k.round), k.mul);
}

// Four pixels: so the source with alpha 255 (the alpha's mix partner), d the
// destination, w the weight a of each pixel in both of its lanes.
inline __m128i Mix4(__m128i so, __m128i d, __m128i w, const TBlendConsts& k) {
  const __m128i nw = _mm_sub_epi16(k.full, w);
  const __m128i rb = Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(d, k.low), nw),
                                            _mm_mullo_epi16(_mm_and_si128(so, k.low), w)), k);
  const __m128i ga = Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(d, 8), nw),
                                            _mm_mullo_epi16(_mm_srli_epi16(so, 8), w)), k);
  return _mm_or_si128(rb, _mm_slli_epi16(ga, 8));
}

// One row. Eight pixels whose weights a are all 0 stay as they are; eight
// whose weights are all 255 take the source colour with alpha 255; when every
// weight is one of the two, each pixel is picked. All of this is what the mix
// gives. The last one to seven pixels go by four and one by one. Under master
// alpha 255 the weight is the source alpha itself (Div255(S.A * 255) = S.A).
template <bool MasterFull>
inline void BlendRowSse2(TColor32* d, const TColor32* s, int n, std::uint32_t master,
                         const TBlendConsts& k) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4));
    // The eight weights a = Div255(S.A * M), one a lane.
    const __m128i sa = _mm_packs_epi32(_mm_srli_epi32(s0, 24), _mm_srli_epi32(s1, 24));
    const __m128i a = MasterFull ? sa : Div255x8(_mm_mullo_epi16(sa, k.master), k);
    const int none = _mm_movemask_epi8(_mm_cmpeq_epi16(a, k.zero));
    if (none == 0xFFFF) continue;
    const __m128i so0 = _mm_or_si128(s0, k.alphaByte), so1 = _mm_or_si128(s1, k.alphaByte);
    __m128i* d0 = reinterpret_cast<__m128i*>(d + i);
    __m128i* d1 = reinterpret_cast<__m128i*>(d + i + 4);
    const __m128i fullLanes = _mm_cmpeq_epi16(a, k.full);
    const int all = _mm_movemask_epi8(fullLanes);
    if (all == 0xFFFF) {
      _mm_storeu_si128(d0, so0);
      _mm_storeu_si128(d1, so1);
      continue;
    }
    if ((none | all) == 0xFFFF) {
      const __m128i f0 = _mm_unpacklo_epi16(fullLanes, fullLanes);
      const __m128i f1 = _mm_unpackhi_epi16(fullLanes, fullLanes);
      _mm_storeu_si128(d0, _mm_or_si128(_mm_and_si128(f0, so0), _mm_andnot_si128(f0, _mm_loadu_si128(d0))));
      _mm_storeu_si128(d1, _mm_or_si128(_mm_and_si128(f1, so1), _mm_andnot_si128(f1, _mm_loadu_si128(d1))));
      continue;
    }
    _mm_storeu_si128(d0, Mix4(so0, _mm_loadu_si128(d0), _mm_unpacklo_epi16(a, a), k));
    _mm_storeu_si128(d1, Mix4(so1, _mm_loadu_si128(d1), _mm_unpackhi_epi16(a, a), k));
  }
  if (i + 4 <= n) {
    const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i sa = _mm_packs_epi32(_mm_srli_epi32(s0, 24), k.zero);
    const __m128i a = Div255x8(_mm_mullo_epi16(sa, k.master), k);
    __m128i* d0 = reinterpret_cast<__m128i*>(d + i);
    _mm_storeu_si128(d0, Mix4(_mm_or_si128(s0, k.alphaByte), _mm_loadu_si128(d0),
                              _mm_unpacklo_epi16(a, a), k));
    i += 4;
  }
  BlendRowByPixel(d + i, s + i, n - i, master);
}

template <bool MasterFull>
void BlendRectSse2(const TBlendRect& r) {
  const TBlendConsts k(r.master);
  for (int row = 0; row < r.h; ++row)
    BlendRowSse2<MasterFull>(r.d + row * r.dStride, r.s + row * r.sStride, r.w, r.master, k);
}
#endif

#ifdef QUILLORY_BLEND_AVX2
// The SSE2 blend with 256-bit registers, sixteen pixels a round, for
// processors that have AVX2 (asked once at run time); the rest of a row goes
// as in the SSE2 code. The 256-bit pack and unpack work within each 128-bit
// half, so the weights of the first and the second eight pixels come out in
// the same places as there.
#define QUILLORY_AVX2 __attribute__((target("avx2")))

struct TBlendConsts256 {
  __m256i zero, round, mul, full, low, alphaByte, master;
};

QUILLORY_AVX2 inline __m256i Div255x16(__m256i x, const TBlendConsts256& k) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, k.round), k.mul);
}

QUILLORY_AVX2 inline __m256i Mix8(__m256i so, __m256i d, __m256i w, const TBlendConsts256& k) {
  const __m256i nw = _mm256_sub_epi16(k.full, w);
  const __m256i rb = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(d, k.low), nw),
                                                _mm256_mullo_epi16(_mm256_and_si256(so, k.low), w)), k);
  const __m256i ga = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(d, 8), nw),
                                                _mm256_mullo_epi16(_mm256_srli_epi16(so, 8), w)), k);
  return _mm256_or_si256(rb, _mm256_slli_epi16(ga, 8));
}

template <bool MasterFull>
QUILLORY_AVX2 void BlendRectAvx2(const TBlendRect& r) {
  TBlendConsts256 k;
  k.zero = _mm256_setzero_si256();
  k.round = _mm256_set1_epi16(128);
  k.mul = _mm256_set1_epi16(257);
  k.full = _mm256_set1_epi16(255);
  k.low = _mm256_set1_epi32(0x00FF00FF);
  k.alphaByte = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  k.master = _mm256_set1_epi16(static_cast<short>(r.master));
  const TBlendConsts k128(r.master);
  const int n = r.w;
  for (int row = 0; row < r.h; ++row) {
    TColor32* d = r.d + row * r.dStride;
    const TColor32* s = r.s + row * r.sStride;
    int i = 0;
    for (; i + 16 <= n; i += 16) {
      const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
      const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8));
      const __m256i sa = _mm256_packs_epi32(_mm256_srli_epi32(s0, 24), _mm256_srli_epi32(s1, 24));
      const __m256i a = MasterFull ? sa : Div255x16(_mm256_mullo_epi16(sa, k.master), k);
      const unsigned none = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(a, k.zero)));
      if (none == 0xFFFFFFFFu) continue;
      const __m256i so0 = _mm256_or_si256(s0, k.alphaByte), so1 = _mm256_or_si256(s1, k.alphaByte);
      __m256i* d0 = reinterpret_cast<__m256i*>(d + i);
      __m256i* d1 = reinterpret_cast<__m256i*>(d + i + 8);
      const __m256i fullLanes = _mm256_cmpeq_epi16(a, k.full);
      const unsigned all = static_cast<unsigned>(_mm256_movemask_epi8(fullLanes));
      if (all == 0xFFFFFFFFu) {
        _mm256_storeu_si256(d0, so0);
        _mm256_storeu_si256(d1, so1);
        continue;
      }
      if ((none | all) == 0xFFFFFFFFu) {
        const __m256i f0 = _mm256_unpacklo_epi16(fullLanes, fullLanes);
        const __m256i f1 = _mm256_unpackhi_epi16(fullLanes, fullLanes);
        _mm256_storeu_si256(d0, _mm256_blendv_epi8(_mm256_loadu_si256(d0), so0, f0));
        _mm256_storeu_si256(d1, _mm256_blendv_epi8(_mm256_loadu_si256(d1), so1, f1));
        continue;
      }
      _mm256_storeu_si256(d0, Mix8(so0, _mm256_loadu_si256(d0), _mm256_unpacklo_epi16(a, a), k));
      _mm256_storeu_si256(d1, Mix8(so1, _mm256_loadu_si256(d1), _mm256_unpackhi_epi16(a, a), k));
    }
    BlendRowSse2<MasterFull>(d + i, s + i, n - i, r.master, k128);
  }
}

bool HasAvx2() {
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return has;
}
#endif

// The blend of a rectangle by the given kernel, or the best one below it the
// processor has.
void BlendRect(const TBlendRect& r, TBlendKernel kernel) {
  if (r.w <= 0 || r.h <= 0) return;
#ifdef QUILLORY_BLEND_AVX2
  if (kernel == TBlendKernel::Avx2 && HasAvx2())
    return r.master == 255 ? BlendRectAvx2<true>(r) : BlendRectAvx2<false>(r);
#endif
#ifdef __SSE2__
  if (kernel != TBlendKernel::Portable)
    return r.master == 255 ? BlendRectSse2<true>(r) : BlendRectSse2<false>(r);
#endif
  BlendRectByPixel(r);
}

// An opaque row. Short rows (a tile face is 40 pixels) go by 16-byte moves
// here, without a call into the library per row.
inline void CopyRow(TColor32* d, const TColor32* s, int n) {
#ifdef __SSE2__
  if (n <= 64) {
    int i = 0;
    for (; i + 4 <= n; i += 4)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    for (; i < n; ++i) d[i] = s[i];
    return;
  }
#endif
  std::memcpy(d, s, static_cast<std::size_t>(n) * sizeof(TColor32));
}

}  // namespace

bool BlendKernelAvailable(TBlendKernel Kernel) {
  switch (Kernel) {
    case TBlendKernel::Portable:
      return true;
    case TBlendKernel::Sse2:
#ifdef __SSE2__
      return true;
#else
      return false;
#endif
    case TBlendKernel::Avx2:
#ifdef QUILLORY_BLEND_AVX2
      return HasAvx2();
#else
      return false;
#endif
  }
  return false;
}

void BlendSpan(TColor32* Dest, const TColor32* Src, int Count, std::uint8_t MasterAlpha,
               TBlendKernel Kernel) {
  BlendRect({Dest, 0, Src, 0, Count, 1, MasterAlpha}, Kernel);
}

void BlendSpan(TColor32* Dest, const TColor32* Src, int Count, std::uint8_t MasterAlpha) {
  BlendSpan(Dest, Src, Count, MasterAlpha, TBlendKernel::Avx2);
}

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
  Dest.AddDamage({dstX, dstY, dstX + w, dstY + h});
  if (DrawMode == dmOpaque) {
    for (int row = 0; row < h; ++row) CopyRow(Dest.ScanLine(dstY + row) + dstX, ScanLine(srcY + row) + srcX, w);
    return;
  }
  BlendRect({Dest.ScanLine(dstY) + dstX, Dest.width_, ScanLine(srcY) + srcX, width_, w, h, MasterAlpha},
            TBlendKernel::Avx2);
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
  Dest.WholeDamaged();
}

void ChromaKey(TBitmap32& Bitmap, TColor32 Key) {
  const TColor32 key = Key & 0x00FFFFFFu;
  const std::size_t n = static_cast<std::size_t>(Bitmap.Width()) * Bitmap.Height();
  TColor32* p = Bitmap.Bits();
  for (std::size_t i = 0; i < n; ++i)
    if ((p[i] & 0x00FFFFFFu) == key) p[i] = key;
  Bitmap.WholeDamaged();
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
  WholeDamaged();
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
