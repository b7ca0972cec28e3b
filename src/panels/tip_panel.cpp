#include "panels/tip_panel.h"

#include <algorithm>

#include "core/game_clips.h"
#include "services/audio_manager.h"
#include "services/display_settings.h"

#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/log/log.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/image.h"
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

namespace {
// High contrast: white on an opaque black plate with a white edge.
constexpr Color kContrastPlate{0, 0, 0, 1};
constexpr Color kContrastEdge{1, 1, 1, 1};
}  // namespace

void TipPanel::OnEnable() {
  AudioManager::Play(kClipTip);
  ShowContrast(display_settings::HighContrast());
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

void TipPanel::ShowContrast(bool high) {
  auto* plate = gameObject().GetComponent<Image>();
  if (!plate) return;
  // The template's own colours, kept to go back to when the setting is turned off.
  if (!ownColours_) ownColours_ = OwnColours{plate->color, plate->outlineColor, plate->outlineWidth};
  plate->color = high ? kContrastPlate : ownColours_->plate;
  plate->outlineColor = high ? kContrastEdge : ownColours_->edge;
  plate->outlineWidth = high ? std::max(4.0f, ownColours_->edgeWidth) : ownColours_->edgeWidth;
}

void TipPanel::SetContent(const std::string& content) {
  if (_txtContent) _txtContent->SetWording(content);
}

}  // namespace dg
