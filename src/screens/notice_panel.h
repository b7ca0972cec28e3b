#pragma once
// NoticePanel: a sentence the player must read, on a panel that stays until they close it
// with its OK button ("BG/Button"), unlike the tip that fades by itself. It tells them what
// became of their save when the store could not read it or cannot write it; without it the
// player would take a fresh game, or progress that is not kept, for a working one.
#include <string>

#include "panels/base_panel.h"

namespace dg {

class Button;
class Text;

class NoticePanel final : public BasePanel {
 public:
  static constexpr const char* kContent = "BG/Content";
  static constexpr const char* kCloseButton = "BG/Button";

  // Opens the notice with `sentence` through the panel manager.
  static void Show(const std::string& sentence);
  // Shows what the store had to tell the player (host().storeOpened at open, else what it
  // says when writes start failing during play), in the words of services/store_notice.h,
  // if anything. The sentence is taken, so each is shown once, however often the game
  // scene starts.
  static void ShowStoreNotice();

  // Sets the sentence.
  void SetContent(const std::string& sentence);

  // Finds the text and the OK button; OK closes the panel.
  void Awake() override;

 private:
  Text* _txtContent = nullptr;
  Button* _btnClose = nullptr;
};

}  // namespace dg
