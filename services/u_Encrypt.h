// Scrambled files. Every data file and every per-user file is stored with each
// byte shifted by a keystream byte; the keystream comes from a key derived from
// the program-wide ScrambleKey and the file's name exactly as it is opened.
// A scrambled file has the length of its plain content: no header, no checksum.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Stream.h"

namespace q {

// The program-wide base key. The start-up sets it to BuildScrambleKey before
// the first file is read.
extern std::int32_t ScrambleKey;
// The value chosen by the build (QUILLORY_SCRAMBLE_KEY), shared with the data builder.
constexpr std::int32_t BuildScrambleKey = QUILLORY_SCRAMBLE_KEY;

// Directions of ScrambleBytes.
constexpr std::uint8_t sdScramble = 0;
constexpr std::uint8_t sdUnscramble = 1;

// The file key of Name: 0 when BaseKey is 0, else BaseKey minus the sum of
// (code of the i-th byte of the ASCII-upper-cased name) * i, 1-based, wrapping
// in 32 bits.
std::int32_t FileScrambleKey(const std::string& Name, std::int32_t BaseKey);

// Scrambles (Direction 0, adds the keystream) or unscrambles (Direction 1,
// subtracts it) the whole stream in place. The keystream is drawn from the
// program's generator seeded with Key; the generator's seed is put back
// afterwards. The position is 0 afterwards.
void ScrambleBytes(TMemoryStream& Stream, std::uint8_t Direction, std::int32_t Key);
// ScrambleBytes unless Key is 0 (a key of 0 means the file is stored plain).
void ScrambleStream(TMemoryStream& Stream, std::uint8_t Direction, std::int32_t Key);

// The whole file, unscrambled, position 0. EFOpenError when it cannot be read.
std::unique_ptr<TMemoryStream> LoadScrambledFile(const std::string& Name, std::uint8_t Direction,
                                                 std::int32_t BaseKey);
void LoadScrambledFileInto(const std::string& Name, std::uint8_t Direction, TMemoryStream& Stream,
                           std::int32_t BaseKey);
// The file's lines replace Lines. CR LF, a lone CR or a lone LF ends a line; a
// last line without an end still counts; a byte 0 ends the text.
void LoadScrambledLines(const std::string& Name, std::uint8_t Direction, TStringList& Lines,
                        std::int32_t BaseKey);
// Writes every line followed by CR LF, scrambled with the key of Name. The
// file is replaced as one step: a failure (EFCreateError) leaves the old file whole.
// A read-only file is not replaced (EFCreateError); a replaced one keeps its mode.
void SaveScrambledLines(const std::string& Name, std::uint8_t Direction, const TStringList& Lines,
                        std::int32_t BaseKey);

// Splits text bytes into lines by the rules of LoadScrambledLines.
void SplitLines(const std::uint8_t* data, std::size_t size, TStringList& Lines);

}  // namespace q
