/*
 * Checks the conversion of JPEG data to a 24-bit BMP on pictures that libjpeg encodes in memory.
 * ConvJPGToBMP works in place: it reads from the stream's position and replaces the stream's
 * content with the BMP. The helpers read sizes and pixels back out of the BMP bytes, with a
 * tolerance for JPEG's loss. Damaged or far too large pictures must raise EPictureError, and the
 * damaged ones must also leave the stream's bytes as they were.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "platform/Errors.h"
#include "services/u_ConvJPGBMP.h"

using namespace q;

namespace {

// Encodes a picture of four colour quadrants (red, green, blue, white) with
// libjpeg at high quality.
std::vector<std::uint8_t> EncodeQuadrants(unsigned w, unsigned h, bool gray = false) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error handler must be set before jpeg_create_compress, which can already report through
  // it. The standard one ends the whole program on a fatal error.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  // As out is null, libjpeg allocates the buffer itself and enlarges it when needed. Pointer and
  // size are final only after jpeg_finish_compress, and the caller must free the buffer.
  jpeg_mem_dest(&c, &out, &outSize);
  c.image_width = w;
  c.image_height = h;
  c.input_components = gray ? 1 : 3;
  c.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on the input colour space, so that is set first. They also reset the
  // quality, so the quality comes after them.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 98, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<std::uint8_t> row(w * 3);
  // jpeg_write_scanlines moves next_scanline on, and that ends the loop.
  while (c.next_scanline < h) {
    const unsigned y = c.next_scanline;
    for (unsigned x = 0; x < w; ++x) {
      std::uint8_t r = 255, g = 255, b = 255;
      if (y < h / 2 && x < w / 2) g = b = 0;
      if (y < h / 2 && x >= w / 2) r = b = 0;
      if (y >= h / 2 && x < w / 2) r = g = 0;
      if (gray) {
        row[x] = (y < h / 2) ? 40 : 200;
      } else {
        row[x * 3] = r;
        row[x * 3 + 1] = g;
        row[x * 3 + 2] = b;
      }
    }
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<std::uint8_t> data(out, out + outSize);
  jpeg_destroy_compress(&c);
  std::free(out);
  return data;
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Little-endian. The top byte is made unsigned before the shift, because 128 or more shifted by
  // 24 does not fit in an int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The (r, g, b) of a pixel of a 24-bit bottom-up BMP.
std::array<int, 3> Pixel(const std::vector<std::uint8_t>& bmp, unsigned x, unsigned y) {
  const std::uint32_t w = U32(bmp, 18), h = U32(bmp, 22), off = U32(bmp, 10);
  // Rows are padded to a multiple of 4 bytes: for 37 pixels (111 + 3) & ~3 = 112. Row 0 of the
  // picture is the last one in the file, and each pixel is stored as blue, green, red.
  const std::size_t row = (w * 3 + 3) & ~3u;
  const std::size_t at = off + (h - 1 - y) * row + x * 3;
  return {bmp[at + 2], bmp[at + 1], bmp[at]};
}

// JPEG is lossy, so colours may be off by up to 12. The tests read pixels away from the quadrant
// borders, where colours bleed into each other.
void ExpectNear(std::array<int, 3> got, std::array<int, 3> want) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 12) << "channel " << i;
}

}  // namespace

TEST(JpegToBmp, DecodesSizeAndColours) {
  TMemoryStream s(EncodeQuadrants(37, 21));  // odd sizes: padded rows
  EXPECT_TRUE(ConvJPGToBMP(s));
  EXPECT_EQ(s.Position, 0u);
  const auto& b = s.Bytes;
  ASSERT_GE(b.size(), 54u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(U32(b, 2), b.size());
  EXPECT_EQ(U32(b, 18), 37u);
  EXPECT_EQ(U32(b, 22), 21u);
  EXPECT_EQ(b[28], 24);
  EXPECT_EQ(b.size(), 54u + 21u * 112u);  // 37 * 3 = 111, padded to 112
  ExpectNear(Pixel(b, 3, 3), {255, 0, 0});
  ExpectNear(Pixel(b, 33, 3), {0, 255, 0});
  ExpectNear(Pixel(b, 3, 17), {0, 0, 255});
  ExpectNear(Pixel(b, 33, 17), {255, 255, 255});
}

TEST(JpegToBmp, StartsAtTheStreamPosition) {
  std::vector<std::uint8_t> data = {9, 9, 9};
  const auto jpg = EncodeQuadrants(8, 8, true);
  data.insert(data.end(), jpg.begin(), jpg.end());
  TMemoryStream s(data);
  // The three bytes before the position are no part of the picture. The result replaces them too,
  // so the BMP starts at byte 0.
  s.Position = 3;
  ConvJPGToBMP(s);
  EXPECT_EQ(U32(s.Bytes, 18), 8u);
  ExpectNear(Pixel(s.Bytes, 1, 1), {40, 40, 40});  // grey comes out as RGB
  ExpectNear(Pixel(s.Bytes, 1, 6), {200, 200, 200});
}

TEST(JpegToBmp, BadDataRaisesAndLeavesTheStream) {
  auto jpg = EncodeQuadrants(16, 16);
  const std::vector<std::vector<std::uint8_t>> bad = {
      {},
      {'B', 'M', 0, 0},
      std::vector<std::uint8_t>(jpg.begin(), jpg.begin() + 20),  // cut inside the headers
      [&] {
        auto v = jpg;
        v[0] = 0x00;  // no start-of-image marker
        return v;
      }(),
      std::vector<std::uint8_t>(jpg.begin(), jpg.begin() + jpg.size() / 2),  // cut inside the picture data
  };
  // libjpeg on its own only warns when picture data ends early and fills in the rest, so the last
  // case needs the converter to treat that as an error.
  for (const auto& data : bad) {
    TMemoryStream s(data);
    EXPECT_THROW(ConvJPGToBMP(s), EPictureError);
    EXPECT_EQ(s.Bytes, data);
  }
}

TEST(JpegToBmp, RefusesGiantPictures) {
  // A valid header claiming 60000 x 60000 pixels.
  auto jpg = EncodeQuadrants(16, 16);
  for (std::size_t i = 0; i + 8 < jpg.size(); ++i) {
    // After the marker come two bytes of length and one of precision, so height starts at i + 5
    // and width at i + 7. 0xEA60 is 60000.
    if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) {  // start of frame: height and width follow
      jpg[i + 5] = 0xEA;
      jpg[i + 6] = 0x60;
      jpg[i + 7] = 0xEA;
      jpg[i + 8] = 0x60;
      break;
    }
  }
  TMemoryStream s(jpg);
  EXPECT_THROW(ConvJPGToBMP(s), EPictureError);
}
