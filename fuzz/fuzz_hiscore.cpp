// High-score files: ParseHiScores on the lines and LoadHiScores on the file
// in a scratch user folder; what reads well survives a write and a read.
#include <cstdlib>
#include <filesystem>

#include "fuzz/FuzzSupport.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "menus/u_GlobalState.h"
#include "platform/Errors.h"
#include "platform/Report.h"
#include "services/u_Encrypt.h"

using namespace q;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qf::Init();
  static bool once = [] {
    std::filesystem::create_directories("user/HiScore");
    return true;
  }();
  (void)once;
  TStringList lines;
  SplitLines(data, size, lines);
  THiScoreTable scores{};
  THiScoreNames names{};
  const int damaged = ParseHiScores(lines, scores, names);
  if (damaged < 0 || damaged > 54) std::abort();
  // The table written and read again is the same table, with nothing damaged.
  THiScoreTable s2{};
  THiScoreNames n2{};
  if (ParseHiScores(EncodeHiScores(scores, names), s2, n2) != 0) std::abort();
  if (!(s2 == scores) || !(n2 == names)) std::abort();

  ResetMahJonggState();
  ResetGlobalState();
  ClearReportedProblems();
  UserFolder = "user/";
  qf::WriteScrambled(HiScoreFileName("Fz"), data, size);
  LayoutName = "Fz";
  LoadHiScores("Fz", true);
  if (!(StoredHiScores == scores)) std::abort();
  if (damaged > 0 && ReportedProblems().size() != 1) std::abort();
  SaveHiScores();
  LoadHiScores("Fz", true);
  if (!(StoredHiScores == scores)) std::abort();
  return 0;
}
