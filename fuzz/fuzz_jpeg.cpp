// The JPEG conversion (ConvJPGToBMP): what converts is a BMP the bitmap layer
// reads, of the decoded size.
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "platform/Bitmap32.h"
#include "platform/Errors.h"
#include "services/u_ConvJPGBMP.h"

using namespace q;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qf::Init();
  TMemoryStream s(std::vector<std::uint8_t>(data, data + size));
  try {
    ConvJPGToBMP(s);
  } catch (const EPictureError&) {
    if (s.Bytes != std::vector<std::uint8_t>(data, data + size)) std::abort();
    return 0;
  }
  if (s.Position != 0) std::abort();
  TBitmap32 b;
  try {
    b.LoadFromStream(s);
  } catch (const EPictureError&) {
    std::abort();  // our own BMP must read
  }
  if (b.Width() <= 0 || b.Height() <= 0 || b.Width() > static_cast<int>(MaxJpegSide) ||
      b.Height() > static_cast<int>(MaxJpegSide))
    std::abort();
  return 0;
}
