#include "fuzz/FuzzSupport.h"

#include <jpeglib.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/Report.h"
#include "platform/Stream.h"
#include "services/u_ConvJPGBMP.h"
#include "services/u_Encrypt.h"

namespace qf {

namespace {
std::string g_dir;

// Runs at exit, so it uses the error_code overloads: an exception leaving an exit handler would
// terminate the process. It steps out of the folder before deleting it.
void RemoveScratch() {
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
}

std::filesystem::path PathOf(const std::string& logical) {
  std::string rel = logical;
  for (char& c : rel)
    if (c == '\\') c = '/';
  return rel;
}
}  // namespace

void Init() {
  // A filled g_dir also marks the setup as done, so a target can call Init for each input.
  if (!g_dir.empty()) return;
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  // mkdtemp replaces the X characters in place, so it needs a writable string, which then holds
  // the real folder name.
  std::string tmpl = (std::filesystem::temp_directory_path() / "quillory-fuzz-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  g_dir = tmpl;
  std::filesystem::current_path(g_dir);
  std::atexit(RemoveScratch);
  q::ScrambleKey = q::BuildScrambleKey;
  q::SetReportEcho(false);
}

const std::string& ScratchDir() { return g_dir; }

std::string DataDir() {
  const char* e = std::getenv("QUILLORY_FUZZ_DATA");
  // A variable that is set but empty counts as unset.
  return e && *e ? std::string(e) : std::string(QUILLORY_DATA_DIR);
}

namespace {
unsigned long g_inputs = 0, g_reached = 0;
void PrintReached() { std::fprintf(stderr, "fuzz-reached: %lu of %lu runs\n", g_reached, g_inputs); }
}  // namespace

void CountReached(bool reached) {
  if (g_inputs++ == 0) std::atexit(PrintReached);
  if (reached) ++g_reached;
}

void WritePlain(const std::string& logical, const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path p = PathOf(logical);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteScrambled(const std::string& logical, const std::uint8_t* data, std::size_t size) {
  // Works on a copy because the caller's bytes are const. The key is derived from the logical name
  // as given, before PathOf turns its backslashes.
  q::TMemoryStream s(std::vector<std::uint8_t>(data, data + size));
  q::ScrambleStream(s, q::sdScramble, q::FileScrambleKey(logical, q::ScrambleKey));
  WritePlain(logical, s.Bytes.data(), s.Bytes.size());
}
void WriteScrambled(const std::string& logical, const std::vector<std::uint8_t>& bytes) {
  WriteScrambled(logical, bytes.data(), bytes.size());
}
void WriteScrambled(const std::string& logical, const std::string& text) {
  WriteScrambled(logical, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void Remove(const std::string& logical) {
  // The error is dropped, so removing an absent file is fine.
  std::error_code ec;
  std::filesystem::remove(PathOf(logical), ec);
}

namespace {
std::vector<std::uint8_t> Pattern(int w, int h, std::uint32_t seed) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3];
      // The casts keep the low 8 bits: x = 7 with seed 0 gives 259, stored as 3.
      p[0] = static_cast<std::uint8_t>(x * 37 + seed);
      p[1] = static_cast<std::uint8_t>(y * 53 + seed * 7);
      p[2] = static_cast<std::uint8_t>((x ^ y) * 11 + seed * 13);
    }
  return rgb;
}
}  // namespace

std::vector<std::uint8_t> MakeBmp(int w, int h, std::uint32_t seed) {
  q::TMemoryStream s;
  const std::vector<std::uint8_t> rgb = Pattern(w, h, seed);
  q::WriteBmp24(s, rgb.data(), static_cast<unsigned>(w), static_cast<unsigned>(h));
  return s.Bytes;
}

std::vector<std::uint8_t> MakeJpeg(int w, int h, std::uint32_t seed) {
  const std::vector<std::uint8_t> rgb = Pattern(w, h, seed);
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  // libjpeg allocates the buffer and may replace it as it grows, so out and outSize are final only
  // after jpeg_finish_compress, and the caller frees it.
  jpeg_mem_dest(&c, &out, &outSize);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // Needs in_color_space to be set already, since the defaults depend on it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  for (int y = 0; y < h; ++y) {
    JSAMPROW r = const_cast<JSAMPROW>(&rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3]);
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<std::uint8_t> bytes(out, out + outSize);
  std::free(out);
  jpeg_destroy_compress(&c);
  return bytes;
}

void WritePicture(const std::string& logical, int w, int h, std::uint32_t seed) {
  // Needs a name that is not empty.
  const char last = logical.back();
  WriteScrambled(logical, last == 'G' || last == 'g' ? MakeJpeg(w, h, seed) : MakeBmp(w, h, seed));
}

}  // namespace qf
