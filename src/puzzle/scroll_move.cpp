/*
 * Shows a long list through a small window of row objects, which covers rows upIndex to
 * botomIndex, with items kept in the same top-to-bottom order. Start builds the window once and
 * listens to the scroll view; OnScroll then shifts it row by row, while ShowRows places it afresh.
 * Both leave the content position in postionY and oldMoveIndex, from which the next scroll is
 * measured. ShowRow does the placing and filling for all of them.
 */
#include "puzzle/scroll_move.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/engine/component_data.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/ui/text.h"

namespace dg {

void ScrollMove::Deserialize(const ComponentData& d) {
  d.Ref("scrollRect", scrollRect);
  d.Ref("gridRect", gridRect);
  d.Get("spacing", spacing);
  d.Get("itemTemplate", itemTemplate);
  d.Get("itemCount", itemCount);
}

void ScrollMove::Start() {
  if (built_) return;
  if (!scrollRect || !gridRect) {
    log::Error("ScrollMove: \"" + gameObject().Path() + "\" needs its scrollRect and gridRect");
    return;
  }
  // Set before building, so a template that fails is not tried again.
  built_ = true;
  BuildItems();
  scrollRectHeight = scrollRect->ViewportHeight();
  scrollRect->ReplaceListeners([this](Vec2) { OnScroll(); });
}

void ScrollMove::BuildItems() {
  Resources& resources = world().resources();
  GameObject* first = resources.Instantiate(itemTemplate, &gridRect->gameObject());
  if (!first) {
    log::Error("ScrollMove: row template \"" + itemTemplate + "\" cannot be made; the list stays empty");
    return;
  }
  // The row height comes from the template itself.
  itemHeight = first->transform().rect().height + spacing.y;
  // Later code divides by this height; returning with items empty makes OnScroll and ShowRows do
  // nothing.
  if (itemHeight <= 0) {
    log::Error("ScrollMove: row template \"" + itemTemplate + "\" has no height; the list stays empty");
    world().Destroy(first);
    return;
  }
  // The content is sized for the whole list, not just the live rows, so the scroll range matches
  // itemCount.
  gridRect->SetSizeWithCurrentAnchors(1, itemHeight * static_cast<float>(itemCount));
  // The extra row covers a view that cuts rows at both ends: a 500 view with 120 rows gives 5 + 1
  // = 6 objects.
  instantiatCount = static_cast<int>(std::ceil(scrollRect->ViewportHeight() / itemHeight)) + 1;
  for (int i = 0; i < instantiatCount; ++i) {
    GameObject* item = i == 0 ? first : resources.Instantiate(itemTemplate, &gridRect->gameObject());
    if (!item) {
      // Shrinks the count to the rows really made, so botomIndex still names the last live one.
      instantiatCount = i;
      break;
    }
    items.push_back(item);
    ShowRow(item, i);
    item->SetName("item" + std::to_string(i));
  }
  upIndex = 0;
  botomIndex = instantiatCount - 1;
  postionY = gridRect->anchoredPosition.y;
  oldMoveIndex = static_cast<int>(std::floor(std::abs(postionY / itemHeight)));
}

void ScrollMove::ShowRow(GameObject* item, int row) {
  item->transform().anchoredPosition = {0, -itemHeight * static_cast<float>(row)};
  if (binder_) {
    // The window can reach past a short list; those objects are hidden and the binder is not
    // called for them.
    item->SetActive(row < itemCount);
    if (row < itemCount) binder_(item, row);
    return;
  }
  GameObject* label = item->Find("Text");
  if (Text* text = label ? label->GetComponent<Text>() : nullptr) text->SetText(std::to_string(row));
  else log::Error("ScrollMove: row \"" + item->Path() + "\" has no \"Text\" child with a Text");
}

void ScrollMove::OnScroll() {
  if (jumping_ || items.empty() || itemHeight <= 0) return;
  float y = gridRect->anchoredPosition.y;
  int b = static_cast<int>(std::floor(std::abs(y / itemHeight)));
  // One pass for each row boundary crossed since the last call. With 100-high rows, 20 in the list
  // and 6 live, a jump from 0 to 350 makes three passes and turns rows 0–5 into 3–8.
  for (int n = std::abs(b - oldMoveIndex); n > 0; --n) {
    if (y > itemHeight && y > postionY && botomIndex < itemCount - 1) {
      ++upIndex;
      ++botomIndex;
      GameObject* top = items.front();
      items.erase(items.begin());
      items.push_back(top);
      ShowRow(top, botomIndex);
    } else if (y > 0 && y < postionY && y + scrollRectHeight < itemHeight * static_cast<float>(itemCount - 1) &&
               upIndex > 0) {
      // upIndex > 0: the first row is never pushed above row 0 (a row numbered -1).
      --upIndex;
      // The mirror move: the last object goes to the front, so rows 3–8 become 2–7.
      --botomIndex;
      GameObject* bottom = items.back();
      items.pop_back();
      items.insert(items.begin(), bottom);
      ShowRow(bottom, upIndex);
    }
  }
  // Updated only after the loop, whose passes compare y with the old position to tell the
  // direction.
  postionY = y;
  oldMoveIndex = b;
}

void ScrollMove::SetRowBinder(RowBinder binder) {
  binder_ = std::move(binder);
  Reshow();
}

void ScrollMove::Reshow() {
  // Does nothing before the rows are built, so a binder may be set early.
  for (size_t i = 0; i < items.size(); ++i) ShowRow(items[i], upIndex + static_cast<int>(i));
}

void ScrollMove::ShowRows(int count, int firstRow) {
  // Returns at once when the rows are already built.
  Start();
  if (items.empty() || itemHeight <= 0) return;
  itemCount = std::max(count, 0);
  gridRect->SetSizeWithCurrentAnchors(1, itemHeight * static_cast<float>(itemCount));
  // The content goes straight there (as far as the view lets it), without the row-by-row
  // recycling of a scroll; the live rows start at the top row on screen, or at the last
  // top row that still fills the view down to the list's end.
  jumping_ = true;
  scrollRect->SetContentPosition(
      {gridRect->anchoredPosition.x, itemHeight * static_cast<float>(std::max(firstRow, 0))});
  jumping_ = false;
  int onTop = static_cast<int>(std::floor(std::max(gridRect->anchoredPosition.y, 0.0f) / itemHeight));
  // With 20 rows and 6 objects the window starts at row 14 at the latest, even if row 15 is on
  // top; a list shorter than the window starts at 0.
  upIndex = std::min(onTop, std::max(0, itemCount - instantiatCount));
  botomIndex = upIndex + instantiatCount - 1;
  Reshow();
  postionY = gridRect->anchoredPosition.y;
  oldMoveIndex = static_cast<int>(std::floor(std::abs(postionY / itemHeight)));
}

}  // namespace dg
