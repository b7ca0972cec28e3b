/*
 * Reflects the x layout values of a row's direct children in place, so a second flip undoes the
 * first.
 */
#include "platform/engine/ui/reading_direction.h"

#include "platform/engine/game_object.h"
#include "platform/locale/catalogue.h"

namespace dg {

void ReadingDirection::Follow() {
  if (Catalogue::Shown().rightToLeft == mirrored_) return;
  mirrored_ = !mirrored_;
  GameObject& row = gameObject();
  for (int i = 0; i < row.childCount(); ++i) {
    RectTransform& t = row.child(i)->transform();
    // Saved before the next line overwrites it: anchors 0 to 0.25 become 0.75 to 1.
    const float anchorMin = t.anchorMin.x;
    t.anchorMin.x = 1 - t.anchorMax.x;
    t.anchorMax.x = 1 - anchorMin;
    t.pivot.x = 1 - t.pivot.x;
    t.anchoredPosition.x = -t.anchoredPosition.x;
  }
}

}  // namespace dg
