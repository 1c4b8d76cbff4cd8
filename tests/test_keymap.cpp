// The key map and the text conversion of the window layer, without SDL: the
// SDL key code values are written out as SDL defines them (printable keys are
// their character, the others their USB scan code with bit 30 set).
#include <gtest/gtest.h>

#include <string>

#include "platform/KeyMap.h"

namespace {

// F1 has scan code 58, so its key code is 0x4000003A.
constexpr int Sc(int scancode) { return scancode | (1 << 30); }

// A Vk of 0 means that the key has no virtual key and is ignored.
struct TKeyCase {
  const char* Name;
  int SdlKey;
  int Vk;
};

TEST(KeyMap, KeysToVirtualKeys) {
  // Letters come in lower case and go to the upper-case code: 97 becomes 65. F1 to F12 are in
  // sequence (58 + 54 = 112), as are keypad 1 to 9 (89 + 8 = 97). Keypad 0 follows 9 in scan codes
  // but goes to 96, below 1, so it needs its own rule.
  const TKeyCase cases[] = {
      {"a", 'a', 65},          {"h", 'h', 72},         {"i", 'i', 73},
      {"p", 'p', 80},          {"s", 's', 83},         {"z", 'z', 90},
      {"y", 'y', 89},          {"0", '0', 48},         {"9", '9', 57},
      {"space", ' ', 32},      {"Backspace", 8, 8},    {"Tab", 9, 9},
      {"Enter", 13, 13},       {"Esc", 27, 27},        {"Delete", 127, 46},
      {"keypad Enter", Sc(88), 13},                    {"keypad 1", Sc(89), 97},
      {"keypad 9", Sc(97), 105},                       {"keypad 0", Sc(98), 96},
      {"F1", Sc(58), 112},     {"F12", Sc(69), 123},   {"right", Sc(79), 39},
      {"left", Sc(80), 37},    {"down", Sc(81), 40},   {"up", Sc(82), 38},
      {"left Shift", Sc(225), 16},                     {"right Shift", Sc(229), 16},
  };
  for (const TKeyCase& c : cases) EXPECT_EQ(q::VirtualKeyOfSdlKey(c.SdlKey), c.Vk) << c.Name;
}

TEST(KeyMap, UnknownKeysAreIgnored) {
  // These lie just outside the mapped ranges. F13 is not next to F12 in scan codes, and an
  // upper-case A is no key code that is expected. 88 without bit 30 is the character X, not keypad
  // Enter.
  const TKeyCase cases[] = {
      {"minus", '-', 0},           {"a umlaut (German key)", 0xE4, 0}, {"sharp s", 0xDF, 0},
      {"caps lock", Sc(57), 0},    {"left Ctrl", Sc(224), 0},          {"keypad minus", Sc(86), 0},
      {"F13", Sc(104), 0},         {"upper-case A value", 'A', 0},     {"unknown 0", 0, 0},
      {"negative", -5, 0},         {"scan code without its bit", 88, 0},
  };
  for (const TKeyCase& c : cases) EXPECT_EQ(q::VirtualKeyOfSdlKey(c.SdlKey), c.Vk) << c.Name;
}

struct TTextCase {
  const char* Name;
  std::string Utf8;
  std::string Cp1252;
};

TEST(KeyMap, Utf8ToCp1252) {
  // Characters that Cp1252 lacks, control characters and malformed bytes are dropped, and the text
  // around them is kept. After a broken sequence, reading resumes at the byte that did not fit: in
  // C3 C3 A4 the first C3 is dropped and C3 A4 gives E4. Some literals are split because a
  // following letter such as b would be read as part of the hex escape.
  const TTextCase cases[] = {
      {"ASCII", "John Doe-7", "John Doe-7"},
      {"German lower", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", "\xE4\xF6\xFC\xDF"},
      {"German upper", "\xC3\x84\xC3\x96\xC3\x9C", "\xC4\xD6\xDC"},
      {"Euro sign", "\xE2\x82\xAC", "\x80"},
      {"quotes and dash", "\xE2\x80\x9E\xE2\x80\x9C\xE2\x80\x93", "\x84\x93\x96"},
      {"S caron, OE, Y diaeresis", "\xC5\xA0\xC5\x92\xC5\xB8", "\x8A\x8C\x9F"},
      {"no-break space", "\xC2\xA0", "\xA0"},
      {"4-byte emoji dropped", "a\xF0\x9F\x98\x80" "b", "ab"},
      {"CJK dropped", "x\xE4\xB8\xAD" "y", "xy"},
      {"C1 control dropped", "\xC2\x81", ""},
      {"control dropped", "a\tb", "ab"},
      {"stray continuation", "a\x80" "b", "ab"},
      {"truncated at end", "a\xC3", "a"},
      {"truncated 3-byte before ASCII", "\xE2\x82" "z", "z"},
      {"overlong slash", "\xC0\xAF" "k", "k"},
      {"overlong 3-byte", "\xE0\x80\xAF", ""},
      {"surrogate", "\xED\xA0\x80" "q", "q"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", ""},
      {"invalid lead", "\xFF\xFE" "ok", "ok"},
      {"lead then new character", "\xC3\xC3\xA4", "\xE4"},
  };
  for (const TTextCase& c : cases) EXPECT_EQ(q::Utf8ToCp1252(c.Utf8), c.Cp1252) << c.Name;
}

TEST(KeyMap, EveryCp1252CharacterRoundTrips) {
  int mapped = 0;
  for (int b = 32; b < 256; ++b) {
    // 127 is the delete control, not a character, so it has no part in the round trip.
    if (b == 127) continue;
    const std::string one(1, static_cast<char>(b));
    const std::string utf8 = q::Cp1252ToUtf8(one);
    const std::string back = q::Utf8ToCp1252(utf8);
    // 0x81, 0x8D, 0x8F, 0x90, 0x9D are undefined: they are controls in Unicode.
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
      EXPECT_EQ(back, "") << b;
    } else {
      EXPECT_EQ(back, one) << b;
      ++mapped;
    }
  }
  // 95 characters from 32 to 126, 27 from 128 to 159 (32 less the 5 undefined ones) and 96 from
  // 160 to 255, together 218.
  EXPECT_EQ(mapped, 95 + 27 + 96);
}

TEST(KeyMap, SystemTextKeepsUtf8AndConvertsCp1252) {
  EXPECT_EQ(q::SystemText("plain"), "plain");
  EXPECT_EQ(q::SystemText("Gr\xC3\xBC\xC3\x9F" "e"), "Gr\xC3\xBC\xC3\x9F" "e");
  // FC and DF do not form valid UTF-8, so the text is taken as Cp1252. The line before is valid
  // UTF-8 and must not be converted a second time.
  EXPECT_EQ(q::SystemText("Gr\xFC\xDF" "e"), "Gr\xC3\xBC\xC3\x9F" "e");
  // A lone 0x80 cannot start a UTF-8 character, so it is read as the Cp1252 Euro sign.
  EXPECT_EQ(q::SystemText("\x80"), "\xE2\x82\xAC");
}

}  // namespace

// A message box's text is broken into lines that fit: at blanks, a path
// after a slash, a word longer than a line where the line is full.
TEST(KeyMap, WrapTextKeepsEveryLineWithinItsColumns) {
  struct Row {
    const char* text;
    std::size_t columns;
    const char* wrapped;
  };
  const Row rows[] = {
      {"short", 10, "short"},
      {"one two three four", 10, "one two\nthree four"},
      {"/home/user/a/very/long/path.txt", 10, "/home/\nuser/a/\nvery/long/\npath.txt"},
      {"x abcdefghijklmno", 10, "x abcdefgh\nijklmno"},
      {"a\n\nb c", 10, "a\n\nb c"},
      {"one two three\r\nx", 7, "one two\nthree\r\nx"},
      {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4 \xC3\xB6\xC3\xB6\xC3\xB6\xC3\xB6\xC3\xB6", 10,
       "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\n\xC3\xB6\xC3\xB6\xC3\xB6\xC3\xB6\xC3\xB6"},
      {"C:\\Games\\Quillory\\DATAS", 12, "C:\\Games\\\nQuillory\\\nDATAS"},
  };
  for (const Row& row : rows) EXPECT_EQ(q::WrapText(row.text, row.columns), row.wrapped) << row.text;
}
