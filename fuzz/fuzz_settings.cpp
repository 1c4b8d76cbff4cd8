// FIRSTINT.CFG (first byte even) and GAME.CFG (first byte odd): the lines
// applied, then the file read by the loaders from a scratch user folder; the
// values in force stay in their ranges and what is written reads back the same.
#include <cstdlib>
#include <filesystem>

#include "fuzz/FuzzSupport.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "menus/u_Global.h"
#include "menus/u_GlobalState.h"
#include "platform/Errors.h"
#include "platform/Report.h"
#include "services/u_Encrypt.h"

using namespace q;

namespace {
void CheckRanges() {
  if (Language > 1 || GameMode > 17 || CursorMode > 2 || TileStyle > 2) std::abort();
  for (const std::string* n : {&PlayerName, &LayoutName, &TileSetName, &BoardName, &MusicName})
    for (unsigned char c : *n)
      if (c < 32) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qf::Init();
  static bool once = [] {
    std::filesystem::create_directories("user/HiScore");
    return true;
  }();
  (void)once;
  if (size == 0) return 0;
  const bool game = data[0] & 1;
  ++data, --size;
  ResetMahJonggState();
  ResetGlobalState();
  ClearReportedProblems();
  UserFolder = "user/";
  InitGameDefaults();
  TStringList lines;
  SplitLines(data, size, lines);
  if (game) {
    const bool good = ApplyGameConfigLines(lines, "fuzz");
    // A damaged file is reported once; each asset name that is no plain name
    // (four at most, before the damage) once more.
    std::size_t damaged = 0;
    for (const std::string& p : ReportedProblems()) damaged += !p.ends_with("\" is used");
    if (damaged != (good ? 0u : 1u) || ReportedProblems().size() - damaged > 4) std::abort();
    CheckRanges();
    // What is written applies whole and writes the same lines again.
    const TStringList out = EncodeGameConfig();
    ClearReportedProblems();
    if (!ApplyGameConfigLines(out, "again")) std::abort();
    if (EncodeGameConfig() != out) std::abort();
    // The loader on the file.
    ResetGlobalState();
    ResetMahJonggState();
    UserFolder = "user/";
    InitGameDefaults();
    qf::WriteScrambled(std::string("user/") + GameConfigName, data, size);
    LoadGameConfig();
    CheckRanges();
    SaveGameConfig();
    const TStringList saved = EncodeGameConfig();
    LoadGameConfig();
    if (EncodeGameConfig() != saved) std::abort();
  } else {
    const bool good = ApplyFirstIntConfigLines(lines, "fuzz");
    if (!good && ReportedProblems().size() != 1) std::abort();
    CheckRanges();
    qf::WriteScrambled(std::string("user/") + FirstIntConfigName, data, size);
    ReadFirstIntConfig();
    CheckRanges();
    const std::uint8_t lang = Language;
    const bool full = Fullscreen;
    WriteFirstIntConfig();
    Language = 0, Fullscreen = false;
    ReadFirstIntConfig();
    if (Language != lang || Fullscreen != full) std::abort();
  }
  return 0;
}
