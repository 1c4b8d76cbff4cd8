// JPEG to BMP in memory: the picture loaders unscramble a ".KQG" file and turn
// its JPEG data into a Windows BMP image before reading it as a bitmap.
#pragma once

#include "platform/Stream.h"

namespace q {

// Pictures larger than this on either side are refused as damaged data.
constexpr unsigned MaxJpegSide = 8192;

// Replaces the JPEG data that begins at the stream's position by a 24-bit
// bottom-up BMP image of the decoded picture; position 0 afterwards. Data that
// does not decode raises EPictureError and leaves the stream unchanged.
// Returns True.
bool ConvJPGToBMP(TMemoryStream& Stream);

// Writes a 24-bit bottom-up BMP file image of an RGB picture (rows top first,
// three bytes a pixel) into the stream, replacing its content.
void WriteBmp24(TMemoryStream& Stream, const std::uint8_t* rgb, unsigned width, unsigned height);

}  // namespace q
