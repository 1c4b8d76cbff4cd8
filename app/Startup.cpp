#include "app/Startup.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <iostream>

#include "app/GameLoop.h"
#include "app/MainUnit.h"
#include "app/WhileLoadingForm.h"
#include "app/u_CheckSystem2D.h"
#include "menus/u_Global.h"
#include "menus/u_GlobalState.h"
#include "menus/widgets/MenuPanel.h"
#include "platform/Convert.h"
#include "platform/Display.h"
#include "platform/Errors.h"
#include "platform/FileSys.h"
#include "platform/Random.h"
#include "platform/Report.h"
#include "services/u_Encrypt.h"
#include "services/u_HiTimer.h"

namespace q {

TStartupOptions StartupOptions;

std::string InstallationMessage() {
  // Texts can be short or empty here, since StartupChecks carries on when the language texts fail
  // to load; each line therefore has its own English fallback.
  const std::string a = Texts.size() > 0 ? Texts[0] : "The installation of Quillory is incomplete.";
  const std::string b = Texts.size() > 1 ? Texts[1] : "Please install the game again.";
  return a + "\r\n" + b;
}

bool StartupChecks(const std::string& ExecutableFolder) {
  WinVersionCode = GetWinVersionCode();
  ColorBits = GetColorDepth();
  Language = 0;
  Fullscreen = true;
  WindowedBorder = true;
  Randomize();
  if (StartupOptions.FixedSeed) RandSeed = StartupOptions.Seed;
  ScrambleKey = BuildScrambleKey;
  const std::string dataFolder = ExecutableFolder + "/DATAS";
  MakeUserFolders(GetAppDataFolder(), dataFolder);
  // The data folder becomes the current folder (a missing one raises).
  std::error_code ec;
  std::filesystem::current_path(dataFolder, ec);
  if (ec) throw EFOpenError("The data folder \"" + dataFolder + "\" cannot be opened: " + ec.message());
  if (FileExists(UserFolder + FirstIntConfigName))
    ReadFirstIntConfig();
  else
    Language = GetSystemLanguage(true) == "1" ? 1 : 0;
  try {
    LoadLanguageTexts(true);
  } catch (const EGameError& e) {
    ReportProblem(std::string("The splash texts could not be read: ") + e.what());
  }
  // Texts read with another key than the data folder's (a game of another
  // build) are bytes, not text: the message below is then the built-in one.
  const bool decoded = Texts.size() >= 2 && std::all_of(Texts.begin(), Texts.end(), [](const std::string& l) {
                         return EscapedText(l) == l;
                       });
  if (!decoded) {
    if (!Texts.empty())
      ReportProblem("The splash texts \"" + ShownPath(LanguageTextFile(true, Language)) +
                    "\" do not decode (a data folder of another build?); the built-in text is used");
    Texts.clear();
  }
  if (!CheckFileList()) {
    const std::string text = InstallationMessage();
    std::cerr << "Quillory: " << text << "\n";
    if (!MessageBoxesOff())
      if (IDisplay* d = Display()) d->ShowErrorBox("Quillory", text);
    return false;
  }
  return true;
}

namespace {
// QUILLORY_TRACE_START=1: the milliseconds of each step of the start since
// the process began, on standard error.
void TraceStart(const char* Step) {
  if (!std::getenv("QUILLORY_TRACE_START")) return;
  timespec now{}, start{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The process's start time from /proc (clock ticks since boot).
  static double startMs = [] {
    std::ifstream f("/proc/self/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto p = s.rfind(')');
    std::istringstream in(p == std::string::npos ? "" : s.substr(p + 2));
    std::string field;
    for (int i = 3; i <= 22 && in >> field; ++i)
      if (i == 22) return std::stod(field) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    return 0.0;
  }();
  (void)start;
  std::cerr << "start: " << static_cast<long>(now.tv_sec * 1000.0 + now.tv_nsec / 1e6 - startMs) << " ms " << Step
            << "\n";
}

// After the first frame: whether the start reached a screen the player can
// use, that is a frame presented by the running frame loop and the menu open
// on a built screen with buttons on it. Scripts wait for this line.
void TracePlayable() {
  int buttons = 0;
  for (const TControl* c : MenuForm.Controls())
    if (c->Kind == TControlKind::Button && c->Visible) ++buttons;
  const bool frames = MainState.IdleInstalled && LoopState.Presents > 0;
  const bool menu = MenuOpen && MenuReady && MenuForm.MenuPanel.Visible && buttons > 0;
  TraceStart(frames && menu ? "playable"
             : frames       ? "not playable: no menu screen"
             : menu         ? "not playable: no frame presented"
                            : "not playable: no frame presented, no menu screen");
}
}  // namespace

int RunQuillory(const std::string& ExecutableFolder) {
  TraceStart("main block");
  try {
    if (!StartupChecks(ExecutableFolder)) return 1;
    TraceStart("checks done");
    TVeryFirstSplash splash;
    Guarded("showing the splash", [&] { splash.FormCreate(); });
    try {
      splash.Show();
      InstallMainHooks();
      if (std::getenv("QUILLORY_TRACE_START")) MainHooks.TraceStep = TraceStart;
      TraceStart("splash shown");
      SetHiTimerSource(&LoopTimerSource());
      IDisplay* d = Display();
      if (!d) throw EGameError("no display");
      d->CreateMainWindow("Quillory", FormClientWidth, FormClientHeight);
      Guarded("starting the game", [] { FormCreate(); });
    } catch (...) {
      splash.Free();
      throw;
    }
    splash.Free();
    Display()->ShowMainWindow();
    TraceStart("window shown");
    ResetLoopState();
    if (std::getenv("QUILLORY_TRACE_START")) {
      LoopStep();
      TraceStart("first frame");
      TracePlayable();
    }
    RunEventLoop();
    return 0;
  } catch (const std::exception& e) {
    ReportProblem(std::string("Quillory could not start: ") + e.what());
    if (!MessageBoxesOff())
      if (IDisplay* d = Display()) d->ShowErrorBox("Quillory", std::string("Quillory could not start: ") + e.what());
    return 2;
  }
}

}  // namespace q
