// A private X server for the tests that need a real window: Xvfb on a display
// number it picks itself (-displayfd), so parallel tests never collide, and
// screenshots of its screen through xwd.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace qt {

// The full path of a program found on PATH, or "" when there is none.
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string p = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= p.size()) {
    const std::size_t end = p.find(':', start);
    const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string full = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(full.c_str(), X_OK) == 0) return full;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

class TXvfbServer {
 public:
  TXvfbServer() = default;
  ~TXvfbServer() { Stop(); }
  TXvfbServer(const TXvfbServer&) = delete;
  TXvfbServer& operator=(const TXvfbServer&) = delete;

  // Starts Xvfb with one screen of W x H x 24; false when it does not come up.
  bool Start(int W, int H) {
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) return false;
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const std::string screen = std::to_string(W) + "x" + std::to_string(H) + "x24";
    const std::string fd = std::to_string(fds[1]);
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      ::close(fds[0]);
      // A test program that dies without stopping its server takes the
      // server along, and the server holds none of its output (ctest waits
      // for that output to end).
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      std::FILE* null = std::freopen("/dev/null", "w", stderr);
      null = std::freopen("/dev/null", "w", stdout);
      (void)null;
      ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
              "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
      Stop();
      return false;
    }
    display_ = ":" + number;
    return true;
  }

  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

  const std::string& Display() const { return display_; }

  // The whole screen as 0x00RRGGBB pixels, through xwd; empty on failure.
  struct TShot {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const {
      return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)];
    }
  };
  TShot Screenshot() const {
    TShot shot;
    const std::string cmd = "xwd -root -silent -display " + display_;
    std::FILE* f = ::popen(cmd.c_str(), "r");
    if (f == nullptr) return shot;
    std::vector<std::uint8_t> data;
    std::uint8_t buf[65536];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    ::pclose(f);
    // The XWD header: 25 big-endian 32-bit fields, then the window name.
    auto field = [&data](std::size_t i) -> std::uint32_t {
      const std::size_t o = i * 4;
      if (o + 4 > data.size()) return 0;
      return static_cast<std::uint32_t>(data[o]) << 24 | static_cast<std::uint32_t>(data[o + 1]) << 16 |
             static_cast<std::uint32_t>(data[o + 2]) << 8 | data[o + 3];
    };
    const std::uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                        bpp = field(11), bytesPerLine = field(12), redMask = field(14), greenMask = field(15),
                        blueMask = field(16), ncolors = field(19);
    // 24-bit pixels come packed in 3 bytes (rows padded to bytesPerLine).
    const std::uint32_t bytesPerPixel = (bpp == 24 || bpp == 32) ? bpp / 8 : 0;
    if ((bytesPerPixel != 3 && bytesPerPixel != 4) || redMask != 0xFF0000u || greenMask != 0xFF00u || blueMask != 0xFFu || width > 16384 ||
        height == 0 || height > 16384 || bytesPerLine < width * bytesPerPixel)
      return shot;
    const std::size_t start = static_cast<std::size_t>(headerSize) + static_cast<std::size_t>(ncolors) * 12u;
    if (start + static_cast<std::size_t>(bytesPerLine) * height > data.size()) return shot;
    shot.Width = static_cast<int>(width);
    shot.Height = static_cast<int>(height);
    shot.Pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint8_t* p = &data[start + static_cast<std::size_t>(y) * bytesPerLine + x * bytesPerPixel];
        std::uint32_t v = 0;
        for (std::uint32_t k = 0; k < bytesPerPixel; ++k) {
          const std::uint32_t b = byteOrder == 0 ? p[bytesPerPixel - 1 - k] : p[k];  // 0: least significant first
          v = (v << 8) | b;
        }
        shot.Pixels[static_cast<std::size_t>(y) * width + x] = v & 0xFFFFFFu;
      }
    return shot;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace qt
