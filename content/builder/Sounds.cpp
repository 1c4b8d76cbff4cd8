// Sound effects and music of the data folder.
#include "content/builder/Builder.h"

namespace qc {

void BuildSounds(TBuildContext&) {}

}  // namespace qc
