// Problems that the game survives (a broken data file replaced by its
// fallback, a settings file that could not be written) are reported here: each
// goes to standard error at once and is kept, so the window can show it and
// tests can see it.
#pragma once

#include <string>
#include <vector>

namespace q {

void ReportProblem(const std::string& message);
// A problem that costs the player something or that the player must act on
// (a saved game that cannot be read, a per-user file that cannot be written,
// settings or records that start empty): reported as above, and kept until
// the window shows it (TakePlayerProblems).
void ReportToPlayer(const std::string& message);
// The problems for the player not yet shown, in the order reported; the list
// is emptied.
std::vector<std::string> TakePlayerProblems();
const std::vector<std::string>& ReportedProblems();
// Both lists emptied.
void ClearReportedProblems();
// Tests silence standard error; the messages are still kept.
void SetReportEcho(bool on);

}  // namespace q
