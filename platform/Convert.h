// Number and truth-value conversions of the game's text files.
#pragma once

#include <cstdint>
#include <string>

namespace q {

// Decimal integer with an optional sign and leading blanks ("$" introduces a
// hexadecimal number). Anything else, an empty string or a value outside
// 32-bit raises EConvertError.
std::int32_t StrToInt(const std::string& s);
// As StrToInt, but returns false instead of raising.
bool TryStrToInt(const std::string& s, std::int32_t& out);
// StrToInt, then a check that the value lies in lo..hi (EConvertError otherwise).
std::int32_t StrToIntRange(const std::string& s, std::int32_t lo, std::int32_t hi);
// "0" is false, any other number true; the words True and False (any case)
// are accepted too. Anything else raises EConvertError.
bool StrToBool(const std::string& s);
// Truth values are written "-1" and "0".
inline std::string BoolToStr(bool b) { return b ? "-1" : "0"; }
inline std::string IntToStr(long long v) { return std::to_string(v); }

// ASCII upper case: only 'a'..'z' change.
std::string UpperCaseAscii(const std::string& s);
bool SameTextAscii(const std::string& a, const std::string& b);

// Text read from a file that may be damaged, for a message: control bytes
// and the five codes Windows-1252 leaves undefined become \xNN.
std::string EscapedText(const std::string& s);

}  // namespace q
