#include "platform/KeyMap.h"

#include <algorithm>
#include <array>

namespace q {

namespace {

// SDL's key codes of keys without a printed character are their scan code
// with this bit set (SDLK_SCANCODE_MASK); the scan codes are USB usage ids.
constexpr std::int32_t ScancodeMask = 1 << 30;
constexpr std::int32_t FromScancode(std::int32_t s) { return s | ScancodeMask; }

constexpr std::int32_t ScF1 = 58, ScF12 = 69;
constexpr std::int32_t ScRight = 79, ScLeft = 80, ScDown = 81, ScUp = 82;
constexpr std::int32_t ScKpEnter = 88, ScKp1 = 89, ScKp9 = 97, ScKp0 = 98;
constexpr std::int32_t ScLShift = 225, ScRShift = 229;

// Unicode code points of Windows-1252's bytes 128..159 (0 where the code page
// leaves the byte undefined).
constexpr std::array<char32_t, 32> kHighCodes = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one character at Text[i]; on success sets Code and the length.
// Rejects stray continuation bytes, truncated and overlong sequences,
// surrogates and codes above U+10FFFF.
bool DecodeOne(std::string_view Text, std::size_t i, char32_t& Code, std::size_t& Len) {
  const auto c0 = static_cast<unsigned char>(Text[i]);
  char32_t min = 0;
  if (c0 < 0x80) {
    Code = c0;
    Len = 1;
    return true;
  }
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    Len = 2;
    Code = c0 & 0x1F;
    min = 0x80;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    Len = 3;
    Code = c0 & 0x0F;
    min = 0x800;
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    Len = 4;
    Code = c0 & 0x07;
    min = 0x10000;
  } else {
    return false;  // continuation byte, C0/C1 overlong leads, F5..FF
  }
  // Callers keep i below the size, so the subtraction cannot wrap.
  if (Text.size() - i < Len) return false;
  for (std::size_t k = 1; k < Len; ++k) {
    const auto c = static_cast<unsigned char>(Text[i + k]);
    if (!IsContinuation(c)) return false;
    Code = (Code << 6) | (c & 0x3F);
  }
  // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800. F4 90 80 80 passes the
  // lead byte test but gives 0x110000, above the limit.
  if (Code < min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return false;
  return true;
}

bool ValidUtf8(std::string_view Text) {
  for (std::size_t i = 0; i < Text.size();) {
    char32_t code = 0;
    std::size_t len = 0;
    if (!DecodeOne(Text, i, code, len)) return false;
    i += len;
  }
  return true;
}

// Three bytes are enough because the codes passed in are single bytes or kHighCodes entries, all
// below 0x10000. For example 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& Out, char32_t c) {
  if (c < 0x80) {
    Out += static_cast<char>(c);
  } else if (c < 0x800) {
    Out += static_cast<char>(0xC0 | (c >> 6));
    Out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    Out += static_cast<char>(0xE0 | (c >> 12));
    Out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::uint16_t VirtualKeyOfSdlKey(std::int32_t k) {
  // SDL names letter keys by their lower-case character, virtual keys by the capital: 'a' (97)
  // becomes 65.
  if (k >= 'a' && k <= 'z') return static_cast<std::uint16_t>(k - 'a' + 65);
  if (k >= '0' && k <= '9') return static_cast<std::uint16_t>(k);
  switch (k) {
    case ' ': return 32;
    case '\b': return 8;
    case '\t': return 9;
    case '\r': return 13;
    case 27: return 27;
    case 127: return 46;  // Delete
    default: break;
  }
  if ((k & ScancodeMask) == 0) return 0;
  const std::int32_t s = k & ~ScancodeMask;
  if (k != FromScancode(s)) return 0;
  // F1 gives 112 and F12 gives 112 + (69 - 58) = 123.
  if (s >= ScF1 && s <= ScF12) return static_cast<std::uint16_t>(112 + (s - ScF1));
  if (s >= ScKp1 && s <= ScKp9) return static_cast<std::uint16_t>(97 + (s - ScKp1));
  switch (s) {
    // Keypad 0 needs its own case: its scan code follows that of 9, but its virtual key precedes
    // that of 1.
    case ScKp0: return 96;
    case ScKpEnter: return 13;
    case ScLeft: return 37;
    case ScUp: return 38;
    case ScRight: return 39;
    case ScDown: return 40;
    case ScLShift:
    case ScRShift: return 16;
    default: return 0;
  }
}

bool UnicodeToCp1252(char32_t Code, std::uint8_t& Byte) {
  // In these ranges the code page and Unicode agree, so the code is the byte.
  if ((Code >= 0x20 && Code < 0x7F) || (Code >= 0xA0 && Code <= 0xFF)) {
    Byte = static_cast<std::uint8_t>(Code);
    return true;
  }
  // Must come before the table search: code 0 would otherwise match an undefined entry and return
  // 0x81.
  if (Code < 0x100) return false;  // controls
  for (std::size_t i = 0; i < kHighCodes.size(); ++i) {
    if (kHighCodes[i] == Code) {
      Byte = static_cast<std::uint8_t>(0x80 + i);
      return true;
    }
  }
  return false;
}

std::string Utf8ToCp1252(std::string_view Utf8) {
  std::string out;
  for (std::size_t i = 0; i < Utf8.size();) {
    char32_t code = 0;
    std::size_t len = 0;
    if (!DecodeOne(Utf8, i, code, len)) {
      ++i;  // drop the bad byte; its continuation bytes are dropped one by one
      continue;
    }
    i += len;
    std::uint8_t b = 0;
    // A valid character that the code page lacks is dropped without a substitute.
    if (UnicodeToCp1252(code, b)) out += static_cast<char>(b);
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (char ch : Text) {
    const auto b = static_cast<unsigned char>(ch);
    char32_t c = b;
    // An undefined byte keeps its own value as the code, so 0x81 becomes U+0081 and is not lost.
    if (b >= 0x80 && b < 0xA0 && kHighCodes[b - 0x80] != 0) c = kHighCodes[b - 0x80];
    AppendUtf8(out, c);
  }
  return out;
}

std::string SystemText(std::string_view Text) {
  // The choice covers the whole text: one invalid sequence makes every byte count as Windows-1252.
  // A lone E9 is not valid UTF-8 and becomes C3 A9, while plain ASCII comes out the same either
  // way.
  if (ValidUtf8(Text)) return std::string(Text);
  return Cp1252ToUtf8(Text);
}

namespace {

// Characters (code points) of UTF-8 text.
std::size_t CharCount(std::string_view S) {
  std::size_t n = 0;
  for (const char c : S) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The byte offset after the first N characters of S.
std::size_t ByteOfChar(std::string_view S, std::size_t N) {
  std::size_t i = 0;
  for (; i < S.size(); ++i)
    if ((static_cast<unsigned char>(S[i]) & 0xC0) != 0x80 && N-- == 0) break;
  return i;
}

void WrapLine(std::string_view Line, std::size_t Columns, std::string& Out) {
  std::string cur;
  std::size_t curChars = 0;
  std::size_t i = 0;
  while (i < Line.size()) {
    const std::size_t blank = Line.find(' ', i);
    std::string_view word = Line.substr(i, blank == std::string_view::npos ? std::string_view::npos : blank - i);
    i = blank == std::string_view::npos ? Line.size() : blank + 1;
    while (!word.empty()) {
      const std::size_t room = curChars == 0 ? Columns : Columns - std::min(Columns, curChars + 1);
      const std::size_t chars = CharCount(word);
      if (chars <= room) {
        if (curChars > 0) cur += ' ', ++curChars;
        cur += word;
        curChars += chars;
        break;
      }
      if (curChars > 0 && chars <= Columns) {  // the word goes to the next line whole
        Out += cur + "\n";
        cur.clear();
        curChars = 0;
        continue;
      }
      // A word longer than a line: cut after the last slash that fits, else
      // where the room ends.
      std::size_t cut = ByteOfChar(word, room);
      const std::size_t slash = word.substr(0, cut).find_last_of("/\\");
      if (slash != std::string_view::npos && slash > 0) cut = slash + 1;
      if (cut == 0) {
        Out += cur + "\n";
        cur.clear();
        curChars = 0;
        continue;
      }
      if (curChars > 0) cur += ' ';
      cur += word.substr(0, cut);
      Out += cur + "\n";
      cur.clear();
      curChars = 0;
      word.remove_prefix(cut);
    }
  }
  Out += cur;
}

}  // namespace

std::string WrapText(std::string_view Utf8, std::size_t Columns) {
  if (Columns == 0) return std::string(Utf8);
  std::string out;
  std::size_t start = 0;
  while (start <= Utf8.size()) {
    const std::size_t end = Utf8.find('\n', start);
    std::string_view line = Utf8.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.remove_suffix(1);
    WrapLine(line, Columns, out);
    if (end == std::string_view::npos) break;
    out += cr ? "\r\n" : "\n";
    start = end + 1;
  }
  return out;
}

}  // namespace q
