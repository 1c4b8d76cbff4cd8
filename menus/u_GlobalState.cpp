#include "menus/u_GlobalState.h"

namespace q {

TGlobalState Global;

}  // namespace q
