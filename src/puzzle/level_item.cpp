#include "puzzle/level_item.h"

#include "platform/engine/resources.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "puzzle/find_part.h"

namespace dg {

DG_REGISTER_COMPONENT(LevelItem);

void LevelItem::Awake() {
  _txtLevelNum = puzzle::FindPart<Text>(gameObject(), "Text", "LevelItem", "Text");
  _imgLock = puzzle::FindPart<Image>(gameObject(), "Image", "LevelItem", "Image");
}

}  // namespace dg
