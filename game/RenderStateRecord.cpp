/*
 * Defines the shared redraw record and board geometry used across modules.
 */
#include "game/RenderStateRecord.h"
#include "game/GeometryRecord.h"

namespace q {

TRenderState RenderState;
TGeometry Geometry;

}  // namespace q
