#pragma once
// ScrollMove: a vertical list that stands for `itemCount` rows with only as many row
// objects as the view can show plus one. As the content scrolls, the row that leaves at
// one end is moved to the other end and given the next row number, so a long list costs
// a handful of objects.
//
// Set in the template: scrollRect (the scroll view), gridRect (the scrolled content,
// anchored at the top), spacing (only y is used), itemTemplate (a row template with a
// "Text" child) and itemCount. Rows show their 0-based row number; the objects keep the
// name they were created with ("item0", "item1", …) however often they are reused.
//
// A screen that shows more than a number sets a row binder: each time a row object is given
// a row, the binder fills it instead (and may rename it). ShowRows changes the row count and
// starts the list again at a given row; a list of hundreds of rows still costs a handful of
// objects, and rows past the end are hidden when the list is shorter than the view.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace dg {

class GameObject;
class RectTransform;
class ScrollRect;

class ScrollMove final : public Component {
 public:
  static constexpr const char* kTypeName = "ScrollMove";
  ScrollRect* scrollRect = nullptr;
  RectTransform* gridRect = nullptr;
  Vec2 spacing{0, 0};
  std::string itemTemplate;
  int itemCount = 10;

  // The live rows, top to bottom.
  std::vector<GameObject*> items;
  int instantiatCount = 0;
  float itemHeight = 0;
  int upIndex = 0;
  int botomIndex = 0;
  int oldMoveIndex = 0;
  float postionY = 0;
  float scrollRectHeight = 0;

  // Builds the rows and listens to the scroll view (first activation only).
  void Start() override;
  void Deserialize(const ComponentData& data) override;

  // Follows the content's position: recycles rows past either end.
  void OnScroll();

  using RowBinder = std::function<void(GameObject* item, int row)>;
  // Fills rows from now on, the live ones at once.
  void SetRowBinder(RowBinder binder);
  // Stands for `count` rows, scrolled so that row `firstRow` is as near the top as the
  // list's end allows; every live row is given again. Builds the rows first if needed.
  void ShowRows(int count, int firstRow);

 private:
  void BuildItems();
  // Places the row object at row r and writes r into its text.
  void ShowRow(GameObject* item, int row);
  void Reshow();
  bool built_ = false;
  bool jumping_ = false;  // ShowRows moves the content itself
  RowBinder binder_;
};

}  // namespace dg
