#pragma once
// The engine's widgets, as a program installs them: their component types for the template
// loader, and their raycast as the way every World finds what the pointer touches. The
// program calls RegisterWidgets beside registering its own components, before it makes a
// World or loads a template.
#include "platform/engine/math.h"

namespace dg {

class World;
class GameObject;

void RegisterWidgets();
// The topmost active graphic that takes raycasts at `canvasPos`, honouring CanvasGroups
// that block nothing and RectMasks that clip; nullptr when none.
GameObject* RaycastUi(const World& world, Vec2 canvasPos);

}  // namespace dg
