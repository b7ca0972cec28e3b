#include "tree/boost_offer_panel.h"

#include <string>

#include "panels/ui_manager.h"
#include "platform/engine/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/find_widget.h"
#include "platform/ui/text.h"

namespace dg::boost_offer {
namespace {

constexpr const char* kPanel = "boost offer panel";

}  // namespace

void Bind(BasePanel& panel, Button*& offer, Button*& exit, Text*& count, std::function<void()> askForVideo) {
  GameObject& root = panel.gameObject();
  offer = FindWidget<Button>(root, kButton, kPanel);
  exit = FindWidget<Button>(root, kExit, kPanel);
  count = FindWidget<Text>(root, kCount, kPanel);
  BasePanel* self = &panel;
  if (offer)
    offer->AddListener([self, ask = std::move(askForVideo)] {
      ask();
      UIManager::Instance()->PopPanel(self->uIPanelType);
    });
  if (exit) exit->AddListener([self] { UIManager::Instance()->PopPanel(self->uIPanelType); });
}

std::function<void(int)> CountText(Text* count) {
  if (!count) return nullptr;
  ObjectRef alive(&count->gameObject());
  return [alive, count](int value) {
    if (alive) count->SetText(std::to_string(value));
  };
}

}  // namespace dg::boost_offer
