#include "tree/boost_offer_panel.h"

#include <string>

#include "platform/engine/game_object.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "screens/ui_manager.h"

namespace dg::boost_offer {
namespace {

template <class T>
T* Widget(GameObject& root, const char* path) {
  GameObject* o = root.Find(path);
  T* w = o ? o->GetComponent<T>() : nullptr;
  if (!w) log::Error("boost offer panel: \"" + root.Path() + "/" + path + "\" is missing or has the wrong widget");
  return w;
}

}  // namespace

void Bind(BasePanel& panel, Button*& offer, Button*& exit, Text*& count, std::function<void()> askForVideo) {
  GameObject& root = panel.gameObject();
  offer = Widget<Button>(root, kButton);
  exit = Widget<Button>(root, kExit);
  count = Widget<Text>(root, kCount);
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
