#include "tests/TestSupport.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/Report.h"
#include "platform/Stream.h"
#include "services/u_Encrypt.h"

namespace qt {

TScratchDir::TScratchDir() {
  previous_ = std::filesystem::current_path();
  std::string tmpl = (std::filesystem::temp_directory_path() / "quillory-test-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  std::filesystem::current_path(path_);
}

TScratchDir::~TScratchDir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

void WriteRaw(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadRaw(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteScrambled(const std::string& logical, const std::vector<std::uint8_t>& bytes) {
  q::TMemoryStream s(bytes);
  q::ScrambleStream(s, q::sdScramble, q::FileScrambleKey(logical, q::ScrambleKey));
  std::string rel = logical;
  for (char& c : rel)
    if (c == '\\') c = '/';
  WriteRaw(rel, s.Bytes);
}

TNoAccessOverride::TNoAccessOverride() {
  static_assert(sizeof(kept_) == 2 * sizeof(__user_cap_data_struct));
  if (::geteuid() != 0) return;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return;
  std::memcpy(kept_, data, sizeof(kept_));
  data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
  lowered_ = ::syscall(SYS_capset, &header, data) == 0;
}

TNoAccessOverride::~TNoAccessOverride() {
  if (!lowered_) return;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  std::memcpy(data, kept_, sizeof(kept_));
  ::syscall(SYS_capset, &header, data);
}

bool Unopenable(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return !f.is_open();
}

std::size_t CountEntries(const std::filesystem::path& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

namespace {
// Every test program runs with the game's key, quiet problem reports and
// SDL's dummy video and audio drivers (unless the caller chose others).
struct TGlobalSetup : ::testing::Environment {
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    q::ScrambleKey = q::BuildScrambleKey;
    q::SetReportEcho(false);
  }
};
const auto* const kSetup = ::testing::AddGlobalTestEnvironment(new TGlobalSetup);
}  // namespace

}  // namespace qt

// System libraries keep caches for the life of the process (fontconfig's font
// cache, D-Bus and X11 connections opened by SDL); the leak checker must not
// count them as the game's leaks, whichever test happens to open them first.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libX11.so\nleak:libcairo.so\n"
         "leak:libpango-1.0.so\nleak:libpangocairo-1.0.so\nleak:libpangoft2-1.0.so\n"
         "leak:libharfbuzz.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libpixman-1.so\n";
}
