// The cursors and the window icon of the data folder.
#include "content/builder/Builder.h"

namespace qc {

void BuildResources(TBuildContext& ctx) { (void)ctx; }

}  // namespace qc
