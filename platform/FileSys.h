// The file layer. The game names files the Windows way: relative to the data
// folder (the current folder while the game runs) with backslashes, as in
// "LAYOUTS\Traditional.lyb", or by a full per-user path. Every routine here
// takes such a logical name; ResolvePath turns it into a real path, with each
// component matched without regard to ASCII letter case, so a file written as
// "SAVED\LASTGAME.SVE" is found again as "SAVED\LastGame.sve" and a write over
// a file or into a folder of another case reuses it instead of making a twin.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace q {

// Backslashes become slashes; every existing component is taken in the case
// it has on disk; components that do not exist yet keep the case given.
std::string ResolvePath(const std::string& logical);

// The path of a file as it is on disk, for messages: resolved as above and,
// for a name relative to the current folder, with that folder in front.
std::string ShownPath(const std::string& logical);

bool FileExists(const std::string& name);       // a regular file
// Whether a file is there: found, missing, or not to be known because a
// folder on its path cannot be searched.
enum class TFileLook { Missing, Found, Unknown };
TFileLook LookForFile(const std::string& name);
bool DirectoryExists(const std::string& name);  // a folder
// Removes a file; false when there was none or it could not be removed.
bool DeleteFile(const std::string& name);
// Creates the folder and every missing folder above it; true when it exists afterwards.
bool ForceDirectories(const std::string& name);
// Names (as on disk, without folder) of the regular files of the pattern's
// folder whose names match its last component ("Layouts\*.lyb"; "*" and "?"
// as wildcards, letter case ignored), sorted by byte value.
std::vector<std::string> FindFiles(const std::string& pattern);

// The whole content of a file; EFOpenError when it cannot be opened or read.
std::vector<std::uint8_t> ReadFileBytes(const std::string& name);
// Replaces the file's content as one step: the bytes go to a temporary file
// beside the target, which is flushed to disk and renamed over the target. A
// failure raises EFCreateError and leaves any old file as it was. A replaced
// file keeps its permission bits (a new one gets 0644); a read-only file (its
// owner's write bit clear, or not writable by this process) is refused with
// EFCreateError and left alone, also when the process runs as root.
void WriteFileAtomic(const std::string& name, const std::uint8_t* data, std::size_t size);
inline void WriteFileAtomic(const std::string& name, const std::vector<std::uint8_t>& data) {
  WriteFileAtomic(name, data.data(), data.size());
}

// Wildcard match of a whole name, "*" any run, "?" any one byte, ASCII case ignored.
bool MatchesMask(const std::string& name, const std::string& mask);

}  // namespace q
