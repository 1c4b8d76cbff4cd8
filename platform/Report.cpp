/*
 * Keeps up to 1000 messages for later reading; past that, new ones are not kept but still go to
 * standard error while echo is on.
 */
#include "platform/Report.h"

#include <cstdio>

namespace q {

namespace {
std::vector<std::string> gProblems;
bool gEcho = true;
}  // namespace

void ReportProblem(const std::string& message) {
  if (gProblems.size() < 1000) gProblems.push_back(message);
  if (gEcho) std::fprintf(stderr, "quillory: %s\n", message.c_str());
}
const std::vector<std::string>& ReportedProblems() { return gProblems; }
void ClearReportedProblems() { gProblems.clear(); }
void SetReportEcho(bool on) { gEcho = on; }

}  // namespace q
