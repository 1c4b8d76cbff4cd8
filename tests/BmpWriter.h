// Writes small Windows BMP images for the picture tests: every variant the
// picture loader must take, and from those the broken ones it must refuse.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Bitmap32.h"

namespace qt {

struct TBmpSpec {
  int Width = 0, Height = 0;
  int Bpp = 24;           // 1, 4, 8, 24 or 32
  bool TopDown = false;   // negative height
  // For palette pictures: the palette (ARGB, alpha ignored) and per pixel
  // (rows top first) the palette index. For 24/32 bits: per pixel the colour
  // (32 bits also writes its alpha byte).
  std::vector<q::TColor32> Palette;
  std::vector<std::uint32_t> Pixels;
};

inline void PutU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::vector<std::uint8_t> MakeBmp(const TBmpSpec& s) {
  const int colors = s.Bpp <= 8 ? static_cast<int>(s.Palette.size()) : 0;
  const std::size_t rowBytes = ((static_cast<std::size_t>(s.Width) * s.Bpp + 31) / 32) * 4;
  const std::size_t off = 14 + 40 + 4 * static_cast<std::size_t>(colors);
  std::vector<std::uint8_t> b(off + rowBytes * s.Height, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 2, static_cast<std::uint32_t>(b.size()));
  PutU32(b, 10, static_cast<std::uint32_t>(off));
  PutU32(b, 14, 40);
  PutU32(b, 18, static_cast<std::uint32_t>(s.Width));
  PutU32(b, 22, static_cast<std::uint32_t>(s.TopDown ? -s.Height : s.Height));
  PutU16(b, 26, 1);
  PutU16(b, 28, static_cast<std::uint32_t>(s.Bpp));
  PutU32(b, 34, static_cast<std::uint32_t>(rowBytes * s.Height));
  PutU32(b, 46, static_cast<std::uint32_t>(colors));
  for (int i = 0; i < colors; ++i) {
    const q::TColor32 c = s.Palette[i];
    b[54 + 4 * i] = q::BlueOf(c);
    b[55 + 4 * i] = q::GreenOf(c);
    b[56 + 4 * i] = q::RedOf(c);
  }
  for (int y = 0; y < s.Height; ++y) {
    const int fileRow = s.TopDown ? y : s.Height - 1 - y;
    std::uint8_t* row = b.data() + off + rowBytes * fileRow;
    for (int x = 0; x < s.Width; ++x) {
      const std::uint32_t v = s.Pixels[static_cast<std::size_t>(y) * s.Width + x];
      switch (s.Bpp) {
        case 1: row[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<std::uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = static_cast<std::uint8_t>(v); break;
        case 24:
          row[3 * x] = q::BlueOf(v);
          row[3 * x + 1] = q::GreenOf(v);
          row[3 * x + 2] = q::RedOf(v);
          break;
        case 32:
          row[4 * x] = q::BlueOf(v);
          row[4 * x + 1] = q::GreenOf(v);
          row[4 * x + 2] = q::RedOf(v);
          row[4 * x + 3] = q::AlphaOf(v);
          break;
      }
    }
  }
  return b;
}

// A 24-bit picture whose every pixel is the given colour function of (x, y).
template <class F>
std::vector<std::uint8_t> MakeBmp24(int w, int h, F color) {
  TBmpSpec s;
  s.Width = w;
  s.Height = h;
  s.Bpp = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.Pixels.push_back(color(x, y));
  return MakeBmp(s);
}

}  // namespace qt
