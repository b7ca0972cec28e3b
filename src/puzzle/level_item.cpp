/*
 * Draws one row of a level list and reports presses on it. Awake looks up the widgets and adds a
 * single button listener; Show then fills the row and can be called again for another level. The
 * listener reads the level and progress that Show stored last, so refilling a row needs no new
 * listener. A widget that was not found is skipped and the rest of the row still works.
 */
#include "puzzle/level_item.h"

#include <string>

#include "platform/locale/catalogue.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"

namespace dg {

namespace {

constexpr const char* kScreen = "LevelItem";

// Colours as hex text for Color::FromHex. The pointers refer to string literals, so a RowLook can
// be returned and copied freely.
struct RowLook {
  const char* background;
  const char* outline;
  const char* badge;
  const char* badgeOutline;
  const char* caption;
};

// Finished rows stay warm, the current one is lit in gold, locked ones are greyed out.
RowLook LookOf(LevelProgress progress) {
  switch (progress) {
    case LevelProgress::Done: return {"#FFF4DC", "#C9A66B", "#3C78D8", "#1C467F", "#6A4A2A"};
    case LevelProgress::Current: return {"#FFE08A", "#F08A00", "#F08A00", "#9A4A00", "#7A3E00"};
    case LevelProgress::Locked: break;
  }
  // Locked breaks out of the switch to here, so a value outside the enum gets the grey look too.
  return {"#E4DED3", "#B2A99A", "#9A9A9A", "#6E6E6E", "#5E574D"};
}

}  // namespace

// With current level 5, level 4 is Done, 5 is Current and 6 is Locked.
LevelProgress ProgressOfLevel(int level, int currentLevel) {
  if (level < currentLevel) return LevelProgress::Done;
  return level == currentLevel ? LevelProgress::Current : LevelProgress::Locked;
}

void LevelItem::Awake() {
  GameObject& self = gameObject();
  _txtLevelNum = FindWidget<Text>(self, "Text", kScreen);
  _imgLock = FindWidget<Image>(self, "Image", kScreen);
  caption_ = FindWidget<Text>(self, "Caption", kScreen);
  badge_ = FindWidget<Image>(self, "Badge", kScreen);
  tick_ = self.Find("Tick");
  starRow_ = self.Find("Stars");
  for (int i = 0; i < 3; ++i) stars_[i] = FindWidget<Image>(self, "Stars/Star" + std::to_string(i + 1), kScreen);
  background_ = self.GetComponent<Image>();
  button_ = self.GetComponent<Button>();
  if (button_)
    button_->AddListener([this] {
      // Locked is checked here as well as through SetInteractable, so a press that still arrives
      // does nothing. Without an onPick the press is ignored.
      if (progress_ != LevelProgress::Locked && onPick) onPick(_iLevelID);
    });
}

// Each part is set for both outcomes, shown or hidden, lit or faint, because the row may still
// carry the look of the level it showed before.
void LevelItem::Show(int level, LevelProgress progress, int stars) {
  _iLevelID = level;
  progress_ = progress;
  std::string number = std::to_string(level);
  if (_txtLevelNum) _txtLevelNum->SetText(number);
  if (caption_) caption_->SetText(Fill(Tr("LEVEL {0}"), {number}));
  if (_imgLock) _imgLock->gameObject().SetActive(progress == LevelProgress::Locked);
  if (tick_) tick_->SetActive(progress == LevelProgress::Done);
  // Stars only where a finish earned them; unearned ones stay faint beside them.
  if (starRow_) starRow_->SetActive(stars > 0);
  // With 2 stars, indexes 0 and 1 are lit and index 2 stays faint.
  for (int i = 0; i < 3; ++i)
    if (stars_[i]) stars_[i]->color = Color::FromHex(i < stars ? "#FFFFFF" : "#5E574D40");
  if (button_) button_->SetInteractable(progress != LevelProgress::Locked);
  RowLook look = LookOf(progress);
  if (background_) {
    background_->color = Color::FromHex(look.background);
    background_->outlineColor = Color::FromHex(look.outline);
    background_->outlineWidth = progress == LevelProgress::Current ? 5.0f : 3.0f;
  }
  if (badge_) {
    badge_->color = Color::FromHex(look.badge);
    badge_->outlineColor = Color::FromHex(look.badgeOutline);
  }
  if (caption_) caption_->color = Color::FromHex(look.caption);
}

}  // namespace dg
