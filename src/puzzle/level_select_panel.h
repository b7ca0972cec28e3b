#pragma once
// LevelSelectPanel: the level-select screen — the recycling list of rows (ScrollMove),
// the balance displays and "Exit". The PayPal display ("PaypalShow") is hidden while the
// server switch is off.
//
// Each time it opens, the list shows the player's progress: rows "Level 1", "Level 2", …
// up to every shipped layout (and past them to the current level once the layouts cycle),
// started near the current level. Pressing a finished or the current row plays it at once:
// a finished one as a replay (LevelProgressService::ReplayLevel()), the current one as normal play.
#include "panels/base_panel.h"

namespace dg {

class Button;
class GameObject;
class ScrollMove;
class Text;

class LevelSelectPanel final : public BasePanel {
 public:
  Button* _btnExit = nullptr;
  Text* _txtPaypalShow = nullptr;
  Text* _txtDiamondShow = nullptr;

  // Finds the widgets.
  void Awake() override;
  // Wires "Exit", shows the balances (kept current by the wallet's listeners) and hides
  // the PayPal display while the switch is off.
  void Start() override;
  // Shows the panel with the list brought up to date.
  void OpenPanel() override;

  // How many rows the list stands for when the player is on `currentLevel` and
  // `layouts` layouts ship: every layout, and always one locked row past the current.
  static int RowCountFor(int currentLevel, int layouts);
  // Plays `level` (finished or current; a later one is refused) from the list.
  void PlayLevel(int level);

 private:
  void ShowProgress();
  void BindRow(GameObject* item, int row);
  ScrollMove* list_ = nullptr;
  int currentLevel_ = 1;
};

}  // namespace dg
