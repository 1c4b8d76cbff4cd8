// In-memory byte stream with a read/write position, and the list of 8-bit text
// lines that the text files are read into. Neither re-encodes anything.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace q {

using TStringList = std::vector<std::string>;

class TMemoryStream {
 public:
  std::vector<std::uint8_t> Bytes;
  std::size_t Position = 0;

  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> bytes) : Bytes(std::move(bytes)) {}

  std::size_t Size() const { return Bytes.size(); }
  void SetSize(std::size_t n) {
    Bytes.resize(n);
    if (Position > n) Position = n;
  }
  void Clear() {
    Bytes.clear();
    Position = 0;
  }
  std::uint8_t* Memory() { return Bytes.data(); }
  const std::uint8_t* Memory() const { return Bytes.data(); }
  std::size_t Remaining() const { return Position < Bytes.size() ? Bytes.size() - Position : 0; }

  // Reads exactly n bytes or raises EReadError, leaving the position unchanged.
  void ReadBuffer(void* dest, std::size_t n) {
    if (n > Remaining()) throw EReadError("Stream read error");
    if (n) std::memcpy(dest, Bytes.data() + Position, n);
    Position += n;
  }
  // Writes n bytes at the position, growing the stream as needed.
  void WriteBuffer(const void* src, std::size_t n) {
    if (Position + n > Bytes.size()) Bytes.resize(Position + n);
    if (n) std::memcpy(Bytes.data() + Position, src, n);
    Position += n;
  }

  std::uint8_t ReadU8() {
    std::uint8_t b;
    ReadBuffer(&b, 1);
    return b;
  }
  std::uint16_t ReadU16LE() {
    std::uint8_t b[2];
    ReadBuffer(b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  std::uint32_t ReadU32LE() {
    std::uint8_t b[4];
    ReadBuffer(b, 4);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  }
  void WriteU8(std::uint8_t v) { WriteBuffer(&v, 1); }
  void WriteU16LE(std::uint16_t v) {
    std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    WriteBuffer(b, 2);
  }
  void WriteU32LE(std::uint32_t v) {
    std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                         static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    WriteBuffer(b, 4);
  }
};

}  // namespace q
