// Language texts and the splash pictures of the data folder.
#include "content/builder/Builder.h"

namespace qc {

void BuildTexts(TBuildContext& ctx) { (void)ctx; }

}  // namespace qc
