#pragma once
// A row that reads in a direction (a label and its value, an icon and its number): in a
// right-to-left language its children stand mirrored, the first at the right. The row
// mirrors them (anchors, pivots and positions about its centre) when the shown language's
// direction differs from the one they stand in, at once and after a change of language,
// so that what is drawn and what a tap hits agree.
#include "platform/engine/component.h"

namespace dg {

class ReadingDirection : public Component {
 public:
  static constexpr const char* kTypeName = "ReadingDirection";
  void Awake() override { Follow(); }
  void Update() override { Follow(); }

  // Whether the children stand mirrored now.
  bool mirrored() const { return mirrored_; }

 private:
  void Follow();
  bool mirrored_ = false;
};

}  // namespace dg
