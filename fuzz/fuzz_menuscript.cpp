// Menu scripts through the real interpreter on the real widget model: the
// input is "Menu\<n>.txt" of a scratch data folder with small pictures; the
// built panel is painted and takes a few mouse events.
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "menus/u_GlobalMenu.h"
#include "menus/u_GlobalState.h"
#include "menus/widgets/MenuPanel.h"
#include "platform/Display.h"
#include "platform/Errors.h"
#include "platform/Report.h"

using namespace q;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qf::Init();
  static bool once = [] {
    qf::WritePicture("Menu\\DEFAULT.KQG", 300, 200, 1);
    qf::WritePicture("Menu\\A.KQB", 500, 300, 2);
    qf::WritePicture("Menu\\WIDE.KQB", 801, 100, 3);
    qf::WritePicture("Menu\\SMALL.KQG", 20, 10, 4);
    return true;
  }();
  (void)once;
  ResetMenuForm();
  ResetMenuScriptState();
  ResetGlobalState();
  ClearReportedProblems();
  FillMenuScreenHook = nullptr;
  // The first byte is the screen's number, the rest the script.
  if (size == 0) return 0;
  const std::uint8_t screen = data[0];
  ++data, --size;
  const std::string name = "Menu\\" + std::to_string(screen) + ".txt";
  qf::WriteScrambled(name, data, size);
  MenuScreen = screen;
  MenuOpen = true;
  try {
    BuildMenuScreen(screen);
  } catch (const EGameError&) {
    std::abort();  // the script is there: nothing may raise
  }
  if (!MenuReady) std::abort();
  std::vector<TRectI> changed;
  (void)PanelOverlay(changed);
  for (int k = 0; k < 3; ++k) {
    TInputEvent e;
    e.Kind = k == 0 ? TInputEvent::MouseMove : k == 1 ? TInputEvent::MouseButtonDown : TInputEvent::MouseButtonUp;
    e.X = 400, e.Y = 300;
    (void)PanelHandleEvent(e);
  }
  (void)PanelOverlay(changed);
  return 0;
}
