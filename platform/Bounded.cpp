/*
 * Formats the offending index and both bounds into one message and throws ERangeError.
 */
#include "platform/Bounded.h"

namespace q {

void RaiseRangeError(long index, long lo, long hi) {
  throw ERangeError("Range check error: index " + std::to_string(index) + " outside " + std::to_string(lo) +
                    ".." + std::to_string(hi));
}

}  // namespace q
