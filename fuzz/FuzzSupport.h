// Shared helpers of the fuzz targets: one scratch folder per process that is
// the current (data) folder, the game's key, quiet problem reports and SDL's
// dummy drivers; files written scrambled under their logical names, and small
// fixture pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"

namespace qf {

// Once per process: the scratch folder (removed at exit) becomes the current
// folder; the game's key; reports kept but not echoed; dummy SDL drivers.
void Init();
// The scratch folder (absolute, no trailing slash).
const std::string& ScratchDir();
// The shipped data folder: $QUILLORY_FUZZ_DATA, else the build's DATAS.
std::string DataDir();

// Writes bytes to a logical name ("A\B.txt" becomes A/B.txt below the current
// folder), scrambled with the name's key, or plain.
void WriteScrambled(const std::string& logical, const std::uint8_t* data, std::size_t size);
void WriteScrambled(const std::string& logical, const std::vector<std::uint8_t>& bytes);
void WriteScrambled(const std::string& logical, const std::string& text);
void WritePlain(const std::string& logical, const std::uint8_t* data, std::size_t size);
void Remove(const std::string& logical);

// Fixture pictures: a 24-bit BMP or a JPEG of w x h pixels filled with a
// pattern derived from seed.
std::vector<std::uint8_t> MakeBmp(int w, int h, std::uint32_t seed);
std::vector<std::uint8_t> MakeJpeg(int w, int h, std::uint32_t seed);
// The picture under its logical name: JPEG when the name ends in G, else BMP.
void WritePicture(const std::string& logical, int w, int h, std::uint32_t seed = 0);

// Counts one input, and whether it reached the reader the target exists for
// (rather than being turned away before it, e.g. by a missing fixture file).
// At exit "fuzz-reached: N of M runs" goes to standard error; the corpus
// replay of run_fuzz.sh (FUZZ_CHECK=1) fails when N is 0.
void CountReached(bool reached);

// Reads a little-endian number of the input and moves on (0 past the end).
struct TReader {
  const std::uint8_t* Data;
  std::size_t Size;
  std::size_t Pos = 0;
  std::uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }
  std::vector<std::uint8_t> Rest() { std::vector<std::uint8_t> v(Data + Pos, Data + Size); Pos = Size; return v; }
};

}  // namespace qf
