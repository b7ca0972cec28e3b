#include "panels/tip_panel.h"

#include "core/game_clips.h"
#include "services/audio_manager.h"

#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/log/log.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/ui_tweens.h"

namespace dg {

void TipPanel::Awake() {
  canvasGroup = gameObject().GetComponent<CanvasGroup>();
  if (!canvasGroup) canvasGroup = gameObject().AddComponent<CanvasGroup>();
  GameObject* content = gameObject().Find("Content");
  _txtContent = content ? content->GetComponent<Text>() : nullptr;
  if (!_txtContent) log::Error("TipPanel: \"" + gameObject().Path() + "/Content\" has no Text; tips show no text");
}

void TipPanel::OnEnable() {
  AudioManager::Play(kClipTip);
  if (!tween) {
    // The first tip fades from the alpha the scene gave it.
    tween = NewFade();
    tween->Restart();
  } else if (!tween->IsPlaying()) {
    // The previous tip ran to its end: start again from fully visible.
    canvasGroup->SetAlpha(1);
    tween = NewFade();
  }
}

TweenPtr TipPanel::NewFade() {
  TweenPtr fade = tween::Fade(*canvasGroup, 0, kFadeSeconds);
  GameObject* self = &gameObject();
  fade->OnComplete([self] { self->SetActive(false); });
  return fade;
}

void TipPanel::SetContent(const std::string& content) {
  if (_txtContent) _txtContent->SetWording(content);
}

}  // namespace dg
