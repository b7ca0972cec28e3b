#pragma once
// LevelItem: one row of the level-select list. It finds its number text ("Text") and its
// lock picture ("Image") when created. The list gives it a level and that level's place in
// the player's progress: a finished level shows a tick ("Tick"), the current one stands out,
// a later one shows the lock and cannot be pressed. The row reads "LEVEL n" ("Caption"); a
// level finished by a path shows its best stars under it ("Stars/Star1" … "Star3" lit).
#include <functional>

#include "platform/engine/component.h"

namespace dg {

class Button;
class Image;
class Text;

// Where a level stands against the player's current level.
enum class LevelProgress { Done, Current, Locked };
LevelProgress ProgressOfLevel(int level, int currentLevel);

class LevelItem final : public Component {
 public:
  int _iLevelID = 0;
  Text* _txtLevelNum = nullptr;
  Image* _imgLock = nullptr;
  // Told the row's level when a pressable row is pressed.
  std::function<void(int level)> onPick;

  void Awake() override;
  // Shows `level` as `progress` says, with `stars` (0-3) of its best finish.
  void Show(int level, LevelProgress progress, int stars = 0);
  LevelProgress progress() const { return progress_; }

 private:
  Button* button_ = nullptr;
  Image* background_ = nullptr;
  Image* badge_ = nullptr;
  Text* caption_ = nullptr;
  GameObject* tick_ = nullptr;
  GameObject* starRow_ = nullptr;
  Image* stars_[3] = {nullptr, nullptr, nullptr};
  LevelProgress progress_ = LevelProgress::Locked;
};

}  // namespace dg
