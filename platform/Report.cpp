#include "platform/Report.h"

#include "platform/KeyMap.h"

#include <cstdio>
#include <utility>

namespace q {

namespace {
std::vector<std::string> gProblems;
std::vector<std::string> gForPlayer;
bool gEcho = true;
}  // namespace

void ReportProblem(const std::string& message) {
  if (gProblems.size() < 1000) gProblems.push_back(message);
  // Names from the game's files are Windows-1252: the terminal gets UTF-8.
  if (gEcho) std::fprintf(stderr, "quillory: %s\n", SystemText(message).c_str());
}
void ReportToPlayer(const std::string& message) {
  ReportProblem(message);
  if (gForPlayer.size() < 20) gForPlayer.push_back(message);
}
std::vector<std::string> TakePlayerProblems() { return std::exchange(gForPlayer, {}); }
const std::vector<std::string>& ReportedProblems() { return gProblems; }
void ClearReportedProblems() {
  gProblems.clear();
  gForPlayer.clear();
}
void SetReportEcho(bool on) { gEcho = on; }

}  // namespace q
