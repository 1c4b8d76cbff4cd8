// The keyboard and text as the game sees them: SDL's key codes turned into the
// Windows virtual-key numbers of the game's handlers, and typed text (UTF-8)
// turned into the game's 8-bit code page, Windows-1252. Pure functions with no
// SDL types, so they are tested without a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace q {

// The Windows virtual-key number of an SDL key code (SDL_Keycode passed as
// its 32-bit value). The key code is the key's printed symbol in the player's
// keyboard layout, so on a German keyboard the key printed Z gives 'Z' (90):
//   letters a..z -> 65..90, digits 0..9 -> 48..57, space 32, Backspace 8,
//   Tab 9, Enter and keypad Enter 13, Esc 27, Shift (left or right) 16,
//   keypad 0..9 -> 96..105, F1..F12 -> 112..123, arrows left/up/right/down
//   -> 37..40, Delete 46. Every other key gives 0 (ignored by the game).
std::uint16_t VirtualKeyOfSdlKey(std::int32_t SdlKeycode);

// The Windows-1252 byte of a Unicode code point; false when the code page has
// no such character. Control characters (below 32, 127, and 128..159) have
// none here: they are never typed text.
bool UnicodeToCp1252(char32_t Code, std::uint8_t& Byte);

// Typed text in UTF-8 to Windows-1252. Characters the code page lacks (CJK,
// emoji, ...) are dropped; so is every byte of a broken sequence (a stray
// continuation byte, a truncated, overlong or surrogate encoding, a code above
// U+10FFFF): decoding goes on at the next byte that can start a character.
std::string Utf8ToCp1252(std::string_view Utf8);

// Windows-1252 text to UTF-8 (the code page's five undefined codes become the
// code points of the same number).
std::string Cp1252ToUtf8(std::string_view Text);

// Text of unknown encoding for a system window (title, message box): text
// that is valid UTF-8 stays as it is, any other is taken as Windows-1252.
std::string SystemText(std::string_view Text);

// UTF-8 text broken into lines of at most Columns characters, for a message
// box that must fit the screen: at blanks where it can, a longer word (a
// path) after a slash or a backslash, else where the line is full. Line ends
// of the text (LF, CR LF) stay.
std::string WrapText(std::string_view Utf8, std::size_t Columns);

}  // namespace q
