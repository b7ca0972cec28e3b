/*
 * Animates the connecting indicator from one clock, elapsed_, which restarts at each enable, so
 * spin and dots begin afresh whenever it is shown.
 */
#include "flow/loading_panel_indicator.h"

#include <cmath>

#include "platform/engine/component_data.h"
#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/engine/ui/text.h"
#include "platform/locale/catalogue.h"

namespace dg {

void LoadingPanelIndicator::Deserialize(const ComponentData& d) {
  d.Get("degreesPerSecond", degreesPerSecond);
  d.Get("dotSeconds", dotSeconds);
}

void LoadingPanelIndicator::Awake() {
  _goSpinner = gameObject().Find("Spinner");
  if (GameObject* label = gameObject().Find("Label")) _txtLabel = label->GetComponent<Text>();
  // Kept without dots, because Update rebuilds the whole text from it each frame.
  if (_txtLabel) label_ = _txtLabel->text();
  if (_txtLabel) contrast_.Keep(*_txtLabel);
}

void LoadingPanelIndicator::OnEnable() {
  elapsed_ = 0;
  if (_txtLabel) contrast_.Show(*_txtLabel);
}

void LoadingPanelIndicator::Update() {
  elapsed_ += world().deltaTime();
  if (_goSpinner) {
    // Negative is clockwise: at 240 degrees a second, 2 s gives 480, wrapped to -120.
    _goSpinner->transform().localEulerAngles.z = -std::fmod(elapsed_ * degreesPerSecond, 360.0f);
  }
  if (_txtLabel && dotSeconds > 0) {
    // With 0.4 s a dot, 0.9 s shows two; at 1.6 s the count wraps to none.
    const int dots = static_cast<int>(elapsed_ / dotSeconds) % 4;
    _txtLabel->SetText(Tr(label_) + std::string(static_cast<size_t>(dots), '.'));
  }
}

}  // namespace dg
