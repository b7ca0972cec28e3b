#include "puzzle/level_item.h"

#include "platform/engine/resources.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "screens/find_widget.h"

namespace dg {

DG_REGISTER_COMPONENT(LevelItem);

void LevelItem::Awake() {
  _txtLevelNum = FindWidget<Text>(gameObject(), "Text", "LevelItem", "Text");
  _imgLock = FindWidget<Image>(gameObject(), "Image", "LevelItem", "Image");
}

}  // namespace dg
