#pragma once
// LevelItem: one row of the level-select list. It finds its number text ("Text") and its
// lock picture ("Image") when created; the list itself writes the row number into the text.
#include "platform/engine/component.h"

namespace dg {

class Image;
class Text;

class LevelItem final : public Component {
 public:
  int _iLevelID = 0;
  Text* _txtLevelNum = nullptr;
  Image* _imgLock = nullptr;

  void Awake() override;
};

}  // namespace dg
