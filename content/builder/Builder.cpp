#include "content/builder/Builder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "content/builder/ArtImage.h"
#include "platform/Convert.h"
#include "platform/Stream.h"
#include "services/u_Encrypt.h"

namespace qc {

TBuildContext::TBuildContext(std::filesystem::path source, std::filesystem::path out, std::int32_t key)
    : source_(std::move(source)), out_(std::move(out)), key_(key) {}

void TBuildContext::WriteDataFile(const std::string& Logical, std::vector<std::uint8_t> Bytes) {
  if (std::find(shipped_.begin(), shipped_.end(), Logical) != shipped_.end()) {
    Fail("\"" + Logical + "\" is written twice");
    return;
  }
  std::string rel = Logical;
  std::replace(rel.begin(), rel.end(), '\\', '/');
  // The debug copies: every picture of the data folder as a PNG file below
  // QUILLORY_ART_PNG, under its path there ("Menu/DEFAULT.KQG.png").
  const std::string ext = rel.size() >= 4 ? q::UpperCaseAscii(rel.substr(rel.size() - 4)) : "";
  if (const char* dir = std::getenv("QUILLORY_ART_PNG"); dir && (ext == ".KQG" || ext == ".KQB")) {
    const std::filesystem::path copy = std::filesystem::path(dir) / (rel + ".png");
    std::error_code ec;
    std::filesystem::create_directories(copy.parent_path(), ec);
    if (!WritePictureCopy(Bytes, ext == ".KQG", copy.string())) Note("cannot write the copy " + copy.string());
  }
  q::TMemoryStream s(std::move(Bytes));
  q::ScrambleStream(s, q::sdScramble, q::FileScrambleKey(Logical, key_));
  const std::filesystem::path path = out_ / rel;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(s.Memory()), static_cast<std::streamsize>(s.Size()));
  f.close();
  if (!f) {
    Fail("cannot write " + path.string());
    return;
  }
  if (Logical != "FILELIST.TXT") shipped_.push_back(Logical);
}

void TBuildContext::WriteDataLines(const std::string& Logical, const std::vector<std::string>& Lines) {
  std::vector<std::uint8_t> b;
  for (const auto& l : Lines) {
    b.insert(b.end(), l.begin(), l.end());
    b.push_back('\r');
    b.push_back('\n');
  }
  WriteDataFile(Logical, std::move(b));
}

void TBuildContext::Fail(const std::string& message) {
  std::fprintf(stderr, "content: error: %s\n", message.c_str());
  failed_ = true;
}

void TBuildContext::Note(const std::string& message) { std::printf("content: %s\n", message.c_str()); }

void TBuildContext::WriteFileList() {
  std::vector<std::string> lines;
  lines.push_back(std::to_string(shipped_.size()));
  lines.insert(lines.end(), shipped_.begin(), shipped_.end());
  WriteDataLines("FILELIST.TXT", lines);
}

}  // namespace qc
