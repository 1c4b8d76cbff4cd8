#include "menus/u_GlobalDisplay.h"

#include "menus/u_GlobalState.h"
#include "platform/Display.h"

namespace q {

void SetDisplayMode(std::uint16_t ModeWidth, std::uint16_t ModeHeight, bool Toggle) {
  if (Toggle) Fullscreen = !Fullscreen;
  // The window keeps its 800 x 600 client area in both modes; the size is
  // taken as given only to keep the routine's form (every caller passes 0, 0).
  (void)ModeWidth;
  (void)ModeHeight;
  if (IDisplay* d = Display()) d->SetFullscreen(Fullscreen);
}

}  // namespace q
