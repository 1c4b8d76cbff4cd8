// Tables indexed by their own declared bounds (array[Lo..Hi]), checked on
// every access: an index outside raises ERangeError instead of touching memory.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "platform/Errors.h"

namespace q {

[[noreturn]] void RaiseRangeError(long index, long lo, long hi);

template <class T, long Lo, long Hi>
struct BoundedArray {
  static_assert(Hi >= Lo, "empty bounds");
  static constexpr long Low = Lo;
  static constexpr long High = Hi;
  static constexpr std::size_t Count = static_cast<std::size_t>(Hi - Lo + 1);

  std::array<T, Count> Items{};

  T& operator[](long i) {
    if (i < Lo || i > Hi) RaiseRangeError(i, Lo, Hi);
    return Items[static_cast<std::size_t>(i - Lo)];
  }
  const T& operator[](long i) const {
    if (i < Lo || i > Hi) RaiseRangeError(i, Lo, Hi);
    return Items[static_cast<std::size_t>(i - Lo)];
  }
  void Fill(const T& v) { Items.fill(v); }
  bool operator==(const BoundedArray&) const = default;
};

}  // namespace q
