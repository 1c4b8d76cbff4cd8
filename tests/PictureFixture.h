// Fixture pictures and configuration files of the picture tests, written
// scrambled into the scratch data folder. Every file gets a colour of its own,
// so one pixel of a loaded bitmap tells which file it came from.
#pragma once

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"
#include "tests/BmpWriter.h"
#include "tests/TestSupport.h"

namespace qt {

using TPixelFn = std::function<q::TColor32(int, int)>;

inline std::vector<std::uint8_t> EncodeJpeg(int w, int h, const TPixelFn& color) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&c, &out, &outSize);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  // No chroma subsampling, so that flat colours come back within a step or two.
  for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const q::TColor32 p = color(x, y);
      row[3 * x] = q::RedOf(p);
      row[3 * x + 1] = q::GreenOf(p);
      row[3 * x + 2] = q::BlueOf(p);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<std::uint8_t> bytes(out, out + outSize);
  std::free(out);
  jpeg_destroy_compress(&c);
  return bytes;
}

// A picture file under its logical name: JPEG data when the name ends in
// "G" or "g", else a 24-bit BMP.
inline void WritePicture(const std::string& logical, int w, int h, const TPixelFn& color) {
  const char last = logical.back();
  WriteScrambled(logical, last == 'G' || last == 'g' ? EncodeJpeg(w, h, color) : MakeBmp24(w, h, color));
}
inline void WritePicture(const std::string& logical, int w, int h, q::TColor32 color) {
  WritePicture(logical, w, h, [color](int, int) { return color; });
}

inline bool Near(q::TColor32 a, q::TColor32 b, int tol = 4) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(q::RedOf(a), q::RedOf(b)) <= tol && d(q::GreenOf(a), q::GreenOf(b)) <= tol &&
         d(q::BlueOf(a), q::BlueOf(b)) <= tol;
}

// A configuration file of Count lines: every line "0" unless given, except the
// lines in Labels, which hold a label (lines the loaders do not read).
inline void WriteConfig(const std::string& logical, int count, const std::map<int, std::string>& values,
                        const std::vector<int>& labels) {
  std::vector<std::string> lines(static_cast<std::size_t>(count), "0");
  for (int l : labels)
    if (l < count) lines[static_cast<std::size_t>(l)] = "label line " + std::to_string(l);
  for (const auto& [l, v] : values)
    if (l < count) lines[static_cast<std::size_t>(l)] = v;
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  WriteScrambled(logical, std::vector<std::uint8_t>(text.begin(), text.end()));
}

inline const std::vector<int> TileSetLabelLines = {0, 3, 6, 9, 12, 13, 14, 15, 18, 21, 23, 38, 41, 44};
inline const std::vector<int> BoardLabelLines = {0,  5,  6,   7,   10,  19,  25,  74, 87,
                                                 96, 113, 146, 149, 158, 161, 166, 183};

}  // namespace qt
