/*
 * Converts between scrambled files and plain bytes or text lines, working on whole files in
 * memory. Loading derives a key from the name, reads the file into a stream, shifts its bytes in
 * place and, for text, cuts the result into lines; saving joins the lines and shifts them before
 * anything is written. Both sides must use the same base key and the same name, ASCII case aside,
 * because a mismatch raises no error and just yields garbage.
 */
#include "services/u_Encrypt.h"

#include "platform/FileSys.h"
#include "platform/Random.h"

namespace q {

std::int32_t ScrambleKey = 0;

std::int32_t FileScrambleKey(const std::string& Name, std::int32_t BaseKey) {
  if (BaseKey == 0) return 0;
  std::uint32_t sum = 0;
  std::uint32_t i = 1;
  for (unsigned char c : Name) {
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    sum += static_cast<std::uint32_t>(c) * i;
    ++i;
  }
  // With BaseKey 1000, "ab" sums 65*1 + 66*2 = 197 and gives 803. Unsigned subtraction keeps the
  // wrap defined where signed overflow would not be.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(BaseKey) - sum);
}

void ScrambleBytes(TMemoryStream& Stream, std::uint8_t Direction, std::int32_t Key) {
  const std::uint32_t saved = RandSeed;
  std::uint32_t s = static_cast<std::uint32_t>(Key);
  std::uint8_t* p = Stream.Memory();
  const std::size_t n = Stream.Size();
  // The generator's step, kept in a local so the loop runs in registers; the
  // seed is the same one Random would advance.
  if (Direction == sdScramble) {
    for (std::size_t i = 0; i < n; ++i) {
      // Key 1 steps to 134775814, whose top byte is 8, so a first byte of 65 is stored as 73.
      s = s * 134775813u + 1u;
      p[i] = static_cast<std::uint8_t>(p[i] + (s >> 24));
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      s = s * 134775813u + 1u;
      p[i] = static_cast<std::uint8_t>(p[i] - (s >> 24));
    }
  }
  RandSeed = saved;
  Stream.Position = 0;
}

void ScrambleStream(TMemoryStream& Stream, std::uint8_t Direction, std::int32_t Key) {
  if (Key != 0) ScrambleBytes(Stream, Direction, Key);
}

void LoadScrambledFileInto(const std::string& Name, std::uint8_t Direction, TMemoryStream& Stream,
                           std::int32_t BaseKey) {
  const std::int32_t k = FileScrambleKey(Name, BaseKey);
  Stream.Bytes = ReadFileBytes(Name);
  Stream.Position = 0;
  if (k != 0) ScrambleBytes(Stream, Direction, k);
  Stream.Position = 0;
}

std::unique_ptr<TMemoryStream> LoadScrambledFile(const std::string& Name, std::uint8_t Direction,
                                                 std::int32_t BaseKey) {
  auto s = std::make_unique<TMemoryStream>();
  LoadScrambledFileInto(Name, Direction, *s, BaseKey);
  return s;
}

void SplitLines(const std::uint8_t* data, std::size_t size, TStringList& Lines) {
  Lines.clear();
  std::size_t i = 0;
  std::size_t start = 0;
  while (i < size && data[i] != 0) {
    const std::uint8_t c = data[i];
    if (c == '\r' || c == '\n') {
      Lines.emplace_back(reinterpret_cast<const char*>(data + start), i - start);
      // CR LF is taken as one end, so "a\r\n\nb" gives "a", "" and "b".
      if (c == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
      ++i;
      start = i;
    } else {
      ++i;
    }
  }
  // Text that ends with a line end has start equal to i here and gains no extra empty line.
  if (i > start) Lines.emplace_back(reinterpret_cast<const char*>(data + start), i - start);
}

void LoadScrambledLines(const std::string& Name, std::uint8_t Direction, TStringList& Lines,
                        std::int32_t BaseKey) {
  TMemoryStream s;
  LoadScrambledFileInto(Name, Direction, s, BaseKey);
  SplitLines(s.Memory(), s.Size(), Lines);
}

void SaveScrambledLines(const std::string& Name, std::uint8_t Direction, const TStringList& Lines,
                        std::int32_t BaseKey) {
  const std::int32_t k = FileScrambleKey(Name, BaseKey);
  TMemoryStream s;
  std::size_t total = 0;
  for (const auto& l : Lines) total += l.size() + 2;
  s.Bytes.reserve(total);
  for (const auto& l : Lines) {
    // A line holding CR, LF or byte 0 would load back split or cut short.
    s.WriteBuffer(l.data(), l.size());
    s.WriteBuffer("\r\n", 2);
  }
  s.Position = 0;
  if (k != 0) ScrambleBytes(s, Direction, k);
  WriteFileAtomic(Name, s.Bytes);
}

}  // namespace q
