#include "puzzle/level_item.h"

#include "platform/engine/resources.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/find_widget.h"

namespace dg {

DG_REGISTER_COMPONENT(LevelItem);

void LevelItem::Awake() {
  _txtLevelNum = FindWidget<Text>(gameObject(), "Text", "LevelItem");
  _imgLock = FindWidget<Image>(gameObject(), "Image", "LevelItem");
}

}  // namespace dg
