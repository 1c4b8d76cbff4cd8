/*
 * Keeps the installed display's pointer without owning or deleting it.
 */
#include "platform/Display.h"

namespace q {

namespace {
IDisplay* CurrentDisplay = nullptr;
}

IDisplay* Display() { return CurrentDisplay; }
void SetDisplay(IDisplay* D) { CurrentDisplay = D; }

}  // namespace q
