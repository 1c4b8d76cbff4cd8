// The scrambled-file layer: line splitting, the keystream round trip, reading
// a scrambled file and writing lines back.
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "services/u_Encrypt.h"

using namespace q;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qf::Init();
  // The splitter's rules: no line holds CR, LF or a byte 0.
  TStringList split;
  SplitLines(data, size, split);
  std::size_t total = 0;
  for (const auto& l : split) {
    if (l.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) std::abort();
    total += l.size();
  }
  if (total > size || split.size() > size + 1) std::abort();

  // Scrambling under any key and back gives the bytes again.
  std::int32_t key = 0;
  if (size >= 4) std::memcpy(&key, data, 4);
  TMemoryStream s(std::vector<std::uint8_t>(data, data + size));
  ScrambleStream(s, sdScramble, key);
  ScrambleStream(s, sdUnscramble, key);
  if (s.Bytes != std::vector<std::uint8_t>(data, data + size) || s.Position != 0) std::abort();

  // The file as the game reads it: the same lines as the splitter.
  const std::string name = "Fz\\Lines.txt";
  qf::WriteScrambled(name, data, size);
  TStringList read;
  LoadScrambledLines(name, sdUnscramble, read, ScrambleKey);
  if (read != split) std::abort();
  const auto whole = LoadScrambledFile(name, sdUnscramble, ScrambleKey);
  if (whole->Bytes != std::vector<std::uint8_t>(data, data + size)) std::abort();

  // Lines written back read back the same.
  SaveScrambledLines(name, sdScramble, read, ScrambleKey);
  TStringList again;
  LoadScrambledLines(name, sdUnscramble, again, ScrambleKey);
  if (again != read) std::abort();
  return 0;
}
