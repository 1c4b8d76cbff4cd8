// Problems that the game survives (a broken data file replaced by its
// fallback, a settings file that could not be written) are reported here: each
// goes to standard error at once and is kept, so the window can show it and
// tests can see it.
#pragma once

#include <string>
#include <vector>

namespace q {

void ReportProblem(const std::string& message);
const std::vector<std::string>& ReportedProblems();
void ClearReportedProblems();
// Tests silence standard error; the messages are still kept.
void SetReportEcho(bool on);

}  // namespace q
