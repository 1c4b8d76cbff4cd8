// Tile sets, boards and the shared pictures of the data folder.
#include "content/builder/Builder.h"

namespace qc {

void BuildPictures(TBuildContext&) {}

}  // namespace qc
