#pragma once
// Registers the widget components with the template loader and installs the pointer
// raycaster on a world. The World constructor calls it.
#include "platform/engine/math.h"

namespace dg {

class World;
class GameObject;

void InstallUi(World& world);
// The topmost active graphic that takes raycasts at `canvasPos`, honouring CanvasGroups
// that block nothing and RectMasks that clip; nullptr when none.
GameObject* RaycastUi(const World& world, Vec2 canvasPos);

}  // namespace dg
