// The menu panel's default screen picture of the data folder.
#include "content/builder/Builder.h"

namespace qc {

void BuildMenuArt(TBuildContext& ctx) { (void)ctx; }

}  // namespace qc
