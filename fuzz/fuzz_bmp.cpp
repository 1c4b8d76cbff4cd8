// BMP loading (TBitmap32::LoadFromStream): what loads is drawn, masked and
// keyed.
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "platform/Bitmap32.h"
#include "platform/Errors.h"

using namespace q;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qf::Init();
  TMemoryStream s(std::vector<std::uint8_t>(data, data + size));
  TBitmap32 b(3, 2);
  const TBitmap32 before = b;
  try {
    b.LoadFromStream(s);
  } catch (const EPictureError&) {
    // A rejected stream must leave the 3 x 2 size unchanged. Other exception types are not caught
    // and end the run.
    if (b.Width() != before.Width() || b.Height() != before.Height()) std::abort();
    return 0;
  }
  if (b.Width() <= 0 || b.Height() <= 0 || b.Width() > 16384 || b.Height() > 16384) std::abort();
  TBitmap32 target(37, 23);
  b.DrawTo(target, -5, -3);
  b.DrawMode = dmBlend;
  b.MasterAlpha = 100;
  // The rectangle goes 3 beyond the picture's width, and its last value is 0 for a picture one row
  // high.
  b.DrawTo(target, 7, 4, TRectI{1, 1, b.Width() + 3, b.Height() - 1});
  // Narrower than the picture from width 3 up: 10 gives 6.
  TBitmap32 mask(b.Width() / 2 + 1, b.Height());
  IntensityToAlpha(b, mask);
  ChromaKey(b, clMagenta32);
  return 0;
}
