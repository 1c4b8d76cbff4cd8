// Menu scripts, the information text, the manual and the menu previews of the data folder.
#include "content/builder/Builder.h"

namespace qc {

void BuildMenus(TBuildContext& ctx) { (void)ctx; }

}  // namespace qc
