#include "services/u_ConvJPGBMP.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/Errors.h"

namespace q {

namespace {

// libjpeg's default error exit ends the process; ours jumps back to the
// decoder, which then raises EPictureError with the library's message.
struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

extern "C" void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

extern "C" void JpegOutputMessage(j_common_ptr) {}  // warnings stay silent

// A picture whose data ends early would come out partly grey: refuse it.
// Other warnings (stray bytes between markers and the like) are tolerated.
extern "C" void JpegEmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) JpegErrorExit(cinfo);
}

// Decodes into rgb (already sized by the caller through the callback
// pattern below). Only plain data lives in this frame, so the long jump
// skips no destructor. Returns false with msg filled on failure.
bool DecodeJpeg(const std::uint8_t* data, unsigned long size, std::vector<std::uint8_t>* rgb,
                unsigned* width, unsigned* height, char* msg, std::size_t msgSize) {
  jpeg_decompress_struct cinfo;
  JpegErrorManager jerr;
  cinfo.err = jpeg_std_error(&jerr.pub);
  jerr.pub.error_exit = JpegErrorExit;
  jerr.pub.output_message = JpegOutputMessage;
  jerr.pub.emit_message = JpegEmitMessage;
  jerr.message[0] = '\0';
  // Everything the jump must see again is volatile or reached through a pointer.
  if (setjmp(jerr.jump)) {
    std::snprintf(msg, msgSize, "%s", jerr.message);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), size);
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > MaxJpegSide ||
      cinfo.image_height > MaxJpegSide) {
    std::snprintf(msg, msgSize, "JPEG picture of %ux%u pixels is out of range", cinfo.image_width,
                  cinfo.image_height);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) {
    std::snprintf(msg, msgSize, "JPEG picture with %d colour components", cinfo.output_components);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  *width = cinfo.output_width;
  *height = cinfo.output_height;
  rgb->resize(static_cast<std::size_t>(*width) * *height * 3);  // no jump can happen inside resize
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb->data() + static_cast<std::size_t>(cinfo.output_scanline) * *width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

void PutU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

void WriteBmp24(TMemoryStream& Stream, const std::uint8_t* rgb, unsigned width, unsigned height) {
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
  const std::size_t pixelBytes = rowBytes * height;
  const std::size_t headers = 14 + 40;
  std::vector<std::uint8_t> b(headers + pixelBytes, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 2, static_cast<std::uint32_t>(b.size()));
  PutU32(b, 10, static_cast<std::uint32_t>(headers));
  PutU32(b, 14, 40);
  PutU32(b, 18, width);
  PutU32(b, 22, height);  // positive: bottom-up rows
  PutU16(b, 26, 1);       // planes
  PutU16(b, 28, 24);      // bits per pixel
  PutU32(b, 30, 0);       // BI_RGB
  PutU32(b, 34, static_cast<std::uint32_t>(pixelBytes));
  PutU32(b, 38, 2835);  // 72 dpi
  PutU32(b, 42, 2835);
  for (unsigned y = 0; y < height; ++y) {
    const std::uint8_t* src = rgb + static_cast<std::size_t>(y) * width * 3;
    std::uint8_t* dst = b.data() + headers + static_cast<std::size_t>(height - 1 - y) * rowBytes;
    for (unsigned x = 0; x < width; ++x) {
      dst[x * 3 + 0] = src[x * 3 + 2];  // BMP pixels are blue, green, red
      dst[x * 3 + 1] = src[x * 3 + 1];
      dst[x * 3 + 2] = src[x * 3 + 0];
    }
  }
  Stream.Bytes = std::move(b);
  Stream.Position = 0;
}

bool ConvJPGToBMP(TMemoryStream& Stream) {
  const std::size_t pos = Stream.Position < Stream.Size() ? Stream.Position : Stream.Size();
  std::vector<std::uint8_t> rgb;
  unsigned w = 0, h = 0;
  char msg[JMSG_LENGTH_MAX + 64];
  msg[0] = '\0';
  if (Stream.Size() - pos == 0 ||
      !DecodeJpeg(Stream.Memory() + pos, static_cast<unsigned long>(Stream.Size() - pos), &rgb, &w, &h, msg,
                  sizeof msg))
    throw EPictureError(std::string("JPEG error: ") + (msg[0] ? msg : "no picture data"));
  WriteBmp24(Stream, rgb.data(), w, h);
  return true;
}

}  // namespace q
