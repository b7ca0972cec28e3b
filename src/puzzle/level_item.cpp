#include "puzzle/level_item.h"

#include "platform/engine/resources.h"
#include "platform/ui/find_widget.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace dg {

void LevelItem::Awake() {
  _txtLevelNum = FindWidget<Text>(gameObject(), "Text", "LevelItem");
  _imgLock = FindWidget<Image>(gameObject(), "Image", "LevelItem");
}

}  // namespace dg
