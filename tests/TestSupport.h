// Shared helpers of the tests: a scratch folder that is the current folder
// (the data folder, as the game sees it) for the life of a test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qt {

class TScratchDir {
 public:
  TScratchDir();
  ~TScratchDir();
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Writes bytes to a real path (relative to the current folder), making folders.
void WriteRaw(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadRaw(const std::filesystem::path& p);
// Writes bytes scrambled under a logical name with the game's key.
void WriteScrambled(const std::string& logical, const std::vector<std::uint8_t>& bytes);
// Number of entries of a folder.
std::size_t CountEntries(const std::filesystem::path& dir);

// While it lives, the process may open only what the file modes allow, also
// as root: the file-access overrides are lowered from the effective set of
// this thread and raised again at the end (the tests run as root, where a
// file of mode 000 still reads).
class TNoAccessOverride {
 public:
  TNoAccessOverride();
  ~TNoAccessOverride();
  TNoAccessOverride(const TNoAccessOverride&) = delete;
  TNoAccessOverride& operator=(const TNoAccessOverride&) = delete;

 private:
  std::uint32_t kept_[6] = {};
  bool lowered_ = false;
};
// The file cannot be opened for reading by this process now.
bool Unopenable(const std::filesystem::path& p);

}  // namespace qt
