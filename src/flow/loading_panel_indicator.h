#pragma once
// LoadingPanelIndicator: the start-up screen's connecting indicator — turns its "Spinner"
// child steadily while shown and runs three dots after its "Label" text.
#include <string>

#include "panels/status_contrast.h"
#include "platform/engine/component.h"

namespace dg {

class Text;
class GameObject;

class LoadingPanelIndicator final : public Component {
 public:
  float degreesPerSecond = 240.0f;  // clockwise
  float dotSeconds = 0.4f;          // one more dot this often, up to three

  void Deserialize(const ComponentData& data) override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  GameObject* _goSpinner = nullptr;
  Text* _txtLabel = nullptr;
  std::string label_;
  StatusContrast contrast_;  // the label's colours, high contrast or its own
  float elapsed_ = 0;
};

}  // namespace dg
