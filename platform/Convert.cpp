#include "platform/Convert.h"

#include "platform/Errors.h"

namespace q {

bool TryStrToInt(const std::string& s, std::int32_t& out) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or prefix with no digit behind it, such as "-" or "$", ends here, as does a blank
  // string.
  if (i >= s.size()) return false;
  std::int64_t v = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = v * base + d;
    // Tested after each digit, so v cannot overflow 64 bits however long the text is.
    if (v > 0x100000000LL) return false;
  }
  if (neg) v = -v;
  // Likewise $80000000 becomes 2147483648 - 4294967296 = -2147483648, while decimal 2147483648
  // stays positive and fails the next test.
  if (base == 16 && !neg && v > INT32_MAX && v <= UINT32_MAX) v -= 0x100000000LL;  // $FFFFFFFF is -1
  if (v < INT32_MIN || v > INT32_MAX) return false;
  // The caller's variable is written only on success.
  out = static_cast<std::int32_t>(v);
  return true;
}

std::int32_t StrToInt(const std::string& s) {
  std::int32_t v;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}

std::int32_t StrToIntRange(const std::string& s, std::int32_t lo, std::int32_t hi) {
  const std::int32_t v = StrToInt(s);
  if (v < lo || v > hi)
    throw EConvertError("'" + s + "' is outside " + std::to_string(lo) + ".." + std::to_string(hi));
  return v;
}

bool StrToBool(const std::string& s) {
  std::int32_t v;
  if (TryStrToInt(s, v)) return v != 0;
  if (SameTextAscii(s, "True")) return true;
  if (SameTextAscii(s, "False")) return false;
  throw EConvertError("'" + s + "' is not a valid boolean value");
}

std::string UpperCaseAscii(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

bool SameTextAscii(const std::string& a, const std::string& b) { return UpperCaseAscii(a) == UpperCaseAscii(b); }

std::string EscapedText(const std::string& s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (const char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace q
