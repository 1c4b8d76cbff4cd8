#include "app/u_CheckSystem2D.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "platform/Convert.h"
#include "platform/Display.h"
#include "platform/Errors.h"
#include "platform/FileSys.h"
#include "platform/SdlSystem.h"
#include "platform/Stream.h"
#include "services/u_Encrypt.h"

namespace q {

namespace {

// The longest folder name the game takes from the environment (Linux's PATH_MAX
// less room for the game's own sub-folders and file names).
constexpr std::size_t MaxBaseFolderLength = 3800;

// A count line that is no number counts as this many files.
constexpr std::int32_t NotANumberCount = 999999;

// By default the SDL layer answers: audio starts with at least one output.
TSoundDeviceProbe SoundProbe = &AudioOutputPresent;

// The value of an environment variable, empty when it is not set.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// An absolute folder name of sane length, its trailing slashes removed
// (the root stays "/"); empty when the value is not usable.
std::string UsableFolder(std::string v) {
  if (v.empty() || v.front() != '/' || v.size() > MaxBaseFolderLength) return {};
  if (v.find('\0') != std::string::npos) return {};
  while (v.size() > 1 && v.back() == '/') v.pop_back();
  return v;
}

// A listed name may only name a file below the data folder: not absolute and
// without a ".." component.
bool InsideDataFolder(const std::string& name) {
  if (name.empty()) return false;
  if (name.front() == '/' || name.front() == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// The language part of a locale name ("de" of "de_AT.UTF-8@euro").
std::string LanguageCode() {
  std::string v;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    v = Env(var);
    if (!v.empty()) break;
  }
  return v;
}

struct TLanguageName {
  const char* Code;
  const char* Name;
};
constexpr TLanguageName LanguageNames[] = {
    {"en", "English"},   {"fr", "French"},  {"es", "Spanish"}, {"it", "Italian"},   {"nl", "Dutch"},
    {"pt", "Portuguese"}, {"da", "Danish"},  {"sv", "Swedish"}, {"nb", "Norwegian"}, {"no", "Norwegian"},
    {"fi", "Finnish"},   {"pl", "Polish"},  {"cs", "Czech"},   {"hu", "Hungarian"}, {"ru", "Russian"},
    {"tr", "Turkish"},   {"el", "Greek"},   {"ja", "Japanese"}, {"zh", "Chinese"},  {"ko", "Korean"},
};

}  // namespace

std::int8_t GetWinVersionCode() { return -1; }

bool CheckFileList() {
  const std::string listName = "FILELIST.TXT";
  if (!FileExists(listName)) return false;
  TStringList lines;
  try {
    LoadScrambledLines(listName, sdUnscramble, lines, ScrambleKey);
  } catch (const EGameError&) {
    return false;  // unreadable: as if it were missing
  }
  if (lines.empty()) return false;
  bool result = true;
  std::int32_t n = 0;
  if (!TryStrToInt(lines[0], n)) n = NotANumberCount;
  // Compared in 64 bits: a count of any size is only ever compared, never used.
  if (static_cast<std::int64_t>(n) != static_cast<std::int64_t>(lines.size()) - 1) result = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& name = lines[i];  // taken exactly as written
    if (!InsideDataFolder(name) || !FileExists(name)) result = false;
  }
  return result;
}

std::string GetAppDataFolder() {
  const std::string xdg = UsableFolder(Env("XDG_DATA_HOME"));
  if (!xdg.empty()) return xdg;
  const std::string home = UsableFolder(Env("HOME"));
  if (home.empty()) return {};
  return (home == "/" ? std::string() : home) + "/.local/share";
}

std::string GetSystemLanguage(bool AsCode) {
  const std::string code = LanguageCode();
  std::string name;
  if (code.rfind("de", 0) == 0) {
    name = "German";
  } else {
    std::string lang = code.substr(0, code.find_first_of("_.@"));
    std::transform(lang.begin(), lang.end(), lang.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (lang.empty() || lang == "c" || lang == "posix") {
      name = "English";
    } else {
      name = lang;
      for (const auto& l : LanguageNames)
        if (lang == l.Code) name = l.Name;
    }
  }
  if (!AsCode) return name;
  return UpperCaseAscii(name) == "GERMAN" ? "1" : "0";
}

bool SoundDevicePresent() {
  if (!SoundProbe) return false;
  try {
    return SoundProbe();
  } catch (const std::exception&) {
    return false;
  }
}

void SetSoundDeviceProbe(TSoundDeviceProbe Probe) { SoundProbe = Probe; }
TSoundDeviceProbe GetSoundDeviceProbe() { return SoundProbe; }

std::uint8_t GetColorDepth() {
  IDisplay* d = Display();
  if (!d) return 0;
  try {
    return static_cast<std::uint8_t>(std::clamp(d->ColorDepth(), 0, 255));
  } catch (const std::exception&) {
    return 0;
  }
}

bool DisplayModeExists(std::int32_t Width, std::int32_t Height) {
  IDisplay* d = Display();
  if (!d) return false;
  try {
    return d->DisplayModeExists(Width, Height);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace q
