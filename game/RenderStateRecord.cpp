#include "game/RenderStateRecord.h"

namespace q {

TRenderState RenderState;

}  // namespace q
