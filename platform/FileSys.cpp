#include "platform/FileSys.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Convert.h"
#include "platform/Errors.h"

namespace q {

namespace {

// Empty components are dropped, so leading, doubled and trailing slashes leave no trace; callers
// must note beforehand whether the path was absolute.
std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

bool PathExists(const std::string& p) {
  // lstat does not follow links, so a link whose target is gone still counts as an existing name.
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// The entry of folder dir whose name equals comp without regard to ASCII case,
// or an empty string. Among several, the one first in byte order wins, so the
// choice does not depend on the order the file system lists them in.
std::string FindEntryNoCase(const std::string& dir, const std::string& comp) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string best;
  const std::string up = UpperCaseAscii(comp);
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (UpperCaseAscii(n) == up && (best.empty() || n < best)) best = n;
  }
  ::closedir(d);
  return best;
}

std::string JoinPath(const std::string& dir, const std::string& comp) {
  if (dir.empty()) return comp;
  // Without this case an entry of the root would come out as "//name".
  if (dir == "/") return "/" + comp;
  return dir + "/" + comp;
}

// "a/b" gives "a", "/a" gives "/", and a bare "a" gives ".", so the result can always be opened as
// a folder name.
std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// With Saved/LastGame.sve on disk, "SAVED\LASTGAME.SVE" goes from "" to "Saved" and then to
// "Saved/LastGame.sve". An exact match is taken before any scan, so a twin in another case cannot
// displace it.
std::string ResolvePath(const std::string& logical) {
  std::string p = logical;
  std::replace(p.begin(), p.end(), '\\', '/');
  const bool absolute = !p.empty() && p[0] == '/';
  const std::vector<std::string> parts = SplitComponents(p);
  std::string cur = absolute ? "/" : "";
  bool exists = true;  // every component so far exists on disk
  for (const std::string& comp : parts) {
    // Dot components stay in the path for the system to follow; FindEntryNoCase skips these
    // entries and could not match them.
    if (comp == "." || comp == "..") {
      cur = JoinPath(cur, comp);
      continue;
    }
    std::string next = JoinPath(cur, comp);
    // Below a missing component nothing can exist, so the rest is appended as given without
    // scanning folders.
    if (exists) {
      if (!PathExists(next)) {
        const std::string found = FindEntryNoCase(cur, comp);
        if (!found.empty())
          next = JoinPath(cur, found);
        else
          exists = false;
      }
    }
    cur = next;
  }
  if (cur.empty()) return ".";
  return cur;
}

std::string ShownPath(const std::string& logical) {
  const std::string p = ResolvePath(logical);
  if (!p.empty() && p[0] == '/') return p;
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return p;
  return p == "." ? std::string(cwd) : JoinPath(cwd, p);
}

bool FileExists(const std::string& name) {
  struct stat st;
  return ::stat(ResolvePath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TFileLook LookForFile(const std::string& name) {
  struct stat st;
  if (::stat(ResolvePath(name).c_str(), &st) == 0) return S_ISREG(st.st_mode) ? TFileLook::Found : TFileLook::Missing;
  return errno == ENOENT || errno == ENOTDIR ? TFileLook::Missing : TFileLook::Unknown;
}

bool DirectoryExists(const std::string& name) {
  struct stat st;
  return ::stat(ResolvePath(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& name) {
  const std::string p = ResolvePath(name);
  struct stat st;
  // A folder is refused here. stat follows links but unlink does not, so for a link to a file the
  // link itself is removed.
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::unlink(p.c_str()) == 0;
}

// Resolves the growing prefix again at each step, so a folder that exists in another case is
// reused and one just made is found. A non-folder in the way ends the walk with false.
bool ForceDirectories(const std::string& name) {
  std::string p = name;
  std::replace(p.begin(), p.end(), '\\', '/');
  const bool absolute = !p.empty() && p[0] == '/';
  std::string logical = absolute ? "/" : "";
  for (const std::string& comp : SplitComponents(p)) {
    logical = JoinPath(logical, comp);
    const std::string real = ResolvePath(logical);
    struct stat st;
    if (::stat(real.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
      continue;
    }
    // EEXIST is tolerated because another process may create the folder between stat and mkdir;
    // the final DirectoryExists decides the result.
    if (::mkdir(real.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return DirectoryExists(name);
}

bool MatchesMask(const std::string& name, const std::string& mask) {
  // Iterative wildcard match with one backtrack point.
  std::size_t n = 0, m = 0, starM = std::string::npos, starN = 0;
  auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || up(mask[m]) == up(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      // The star first matches nothing; its place in the mask and in the name is kept for a retry.
      starM = m++;
      starN = n;
    } else if (starM != std::string::npos) {
      // Lets the last star swallow one more byte and retries the mask behind it. For "abab"
      // against "*ab", the first "ab" uses up the mask too early, so the star grows to cover "ab"
      // and the second pair matches.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

// Only the folder part is resolved, so wildcards in it are taken literally. A folder that cannot
// be opened gives an empty list, not an error.
std::vector<std::string> FindFiles(const std::string& pattern) {
  std::string p = pattern;
  std::replace(p.begin(), p.end(), '\\', '/');
  const auto slash = p.find_last_of('/');
  // For a slash at position 0 the slash itself is kept, so the folder is the root and not the
  // current one.
  const std::string dirLogical = slash == std::string::npos ? "" : p.substr(0, slash == 0 ? 1 : slash);
  const std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
  const std::string dir = dirLogical.empty() ? "." : ResolvePath(dirLogical);
  std::vector<std::string> out;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    struct stat st;
    if (::stat(JoinPath(dir, n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (MatchesMask(n, mask)) out.push_back(n);
  }
  ::closedir(d);
  // readdir promises no order, so sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& name) {
  const std::string p = ResolvePath(name);
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    throw EFOpenError("Cannot open file \"" + ShownPath(name) + "\". " + std::strerror(err));
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw EFOpenError("Cannot open file \"" + ShownPath(name) + "\". Not a regular file");
  }
  std::vector<std::uint8_t> data;
  data.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buf[65536];
  for (;;) {
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      throw EFOpenError("Cannot read file \"" + ShownPath(name) + "\". " + std::strerror(err));
    }
    if (r == 0) break;
    data.insert(data.end(), buf, buf + r);
  }
  ::close(fd);
  return data;
}

namespace {

// Temporaries of Base that an earlier write left behind when the process was
// killed between creating and renaming them: ".<Base>.XXXXXX" in Dir.
void RemoveLeftoverTemporaries(const std::string& dir, const std::string& base) {
  const std::string prefix = "." + base + ".";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    // The 6 is the length of the suffix mkstemp fills in: for base "a.sve" the prefix ".a.sve."
    // has 7 bytes, so only names of 13 qualify.
    if (n.size() == prefix.size() + 6 && n.compare(0, prefix.size(), prefix) == 0)
      ::unlink(JoinPath(dir, n).c_str());
  }
  ::closedir(d);
}

}  // namespace

void WriteFileAtomic(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string target = ResolvePath(name);
  const std::string dir = ParentOf(target);
  // A file that is there keeps its mode; one that its owner may not write
  // (no write bit for the owner, or none for this process) is read-only and
  // is not replaced: the rename would pass over what the mode says, and root
  // may write any file whatever its mode.
  const auto cannot = [&](const std::string& why) {
    return EFCreateError("Cannot create file \"" + ShownPath(name) + "\". " + why);
  };
  mode_t mode = 0644;
  struct stat old;
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // Read-only is said only of a file that can be read.
    const bool readable = (old.st_mode & S_IRUSR) != 0 && ::access(target.c_str(), R_OK) == 0;
    if ((old.st_mode & S_IWUSR) == 0)
      throw cannot(readable ? "The file is read-only" : "The file can be neither read nor written");
    if (::access(target.c_str(), W_OK) != 0) {
      const int err = errno;
      throw cannot(readable ? std::strerror(err) : "The file can be neither read nor written");
    }
    mode = old.st_mode & 0777;
  }
  // Appended in steps: g++ 12 at -O2 warns wrongly (-Wrestrict) on "." + BaseOf(target).
  std::string hidden = ".";
  hidden += BaseOf(target);
  hidden += ".XXXXXX";
  std::string tmpl = JoinPath(dir, hidden);
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  const int fd = ::mkstemp(buf.data());
  if (fd < 0) {
    const int err = errno;
    throw cannot(std::strerror(err));
  }
  const std::string tmp(buf.data());
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    throw cannot(std::strerror(err));
  };
  std::size_t done = 0;
  while (done < size) {
    const ssize_t w = ::write(fd, data + done, size - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    if (w == 0) fail(ENOSPC);
    done += static_cast<std::size_t>(w);
  }
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    throw cannot(std::strerror(err));
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    throw cannot(std::strerror(err));
  }
  // Make the rename itself durable.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  RemoveLeftoverTemporaries(dir, BaseOf(target));
}

}  // namespace q
