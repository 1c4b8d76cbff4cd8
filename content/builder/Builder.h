// The data builder writes the data folder: every file scrambled under its
// logical name (the name the game opens it by) with the build's key, and
// FILELIST.TXT listing exactly the files it shipped.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qc {

class TBuildContext {
 public:
  TBuildContext(std::filesystem::path source, std::filesystem::path out, std::int32_t key);

  const std::filesystem::path& SourceDir() const { return source_; }
  const std::filesystem::path& OutDir() const { return out_; }
  std::int32_t Key() const { return key_; }

  // Scrambles Bytes with the key of Logical ("LAYOUTS\Traditional.lyb") and
  // writes it below the data folder; the file is listed in FILELIST.TXT.
  // With QUILLORY_ART_PNG set to a folder, a picture (".KQB" a BMP, ".KQG" a
  // JPEG) also gets a PNG copy there under its path ("Menu/DEFAULT.KQG.png").
  void WriteDataFile(const std::string& Logical, std::vector<std::uint8_t> Bytes);
  // The same for a list of text lines, each ended by CR LF.
  void WriteDataLines(const std::string& Logical, const std::vector<std::string>& Lines);

  // A build rule that a shipped file breaks: the build fails at the end.
  void Fail(const std::string& message);
  void Note(const std::string& message);

  bool Failed() const { return failed_; }
  const std::vector<std::string>& Shipped() const { return shipped_; }
  // Writes FILELIST.TXT (not itself listed).
  void WriteFileList();

 private:
  std::filesystem::path source_, out_;
  std::int32_t key_;
  bool failed_ = false;
  std::vector<std::string> shipped_;
};

// One step of the build per kind of content.
void BuildLayouts(TBuildContext& ctx);
void BuildSounds(TBuildContext& ctx);    // sound effects and music
void BuildPictures(TBuildContext& ctx);  // tile sets, boards and the shared pictures
void BuildTexts(TBuildContext& ctx);     // language texts and the splash pictures
void BuildResources(TBuildContext& ctx); // the cursors and the window icon
void BuildMenuArt(TBuildContext& ctx);   // the menu panel's default screen picture
void BuildMenus(TBuildContext& ctx);     // menu scripts, information, manual, previews

}  // namespace qc
