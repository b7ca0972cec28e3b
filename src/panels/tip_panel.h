#pragma once
// TipPanel: the short message that fades out by itself ("You don't have enough diamonds").
// It lives in the game scene from the start, inactive; PanelManager::OpenTipPanel shows it
// and sets its text. Each showing fades the group alpha to 0 over 4 seconds and then
// hides the tip. A tip asked for while one is still visible only changes the text: the
// running fade goes on to its end.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/tween.h"

namespace dg {

class CanvasGroup;
class Text;

class TipPanel final : public Component {
 public:
  static constexpr float kFadeSeconds = 4.0f;

  // Sets the tip's text (the text step of PanelManager::OpenTipPanel).
  void SetContent(const std::string& content);

  // The running fade-out; none before the first showing.
  TweenPtr tween;
  // The group transparency on this object (alpha 0 to 1).
  CanvasGroup* canvasGroup = nullptr;
  // The text widget on the child "Content".
  Text* _txtContent = nullptr;

  // Finds the group and the text.
  void Awake() override;
  // Each showing: starts the fade unless one is still running.
  void OnEnable() override;

 private:
  TweenPtr NewFade();
};

}  // namespace dg
