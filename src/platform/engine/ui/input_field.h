#pragma once
// A one-line text input. A tap focuses it; the window's text input (UTF-8) then types into
// the focused field. Its text is shown by `textComponent`, the placeholder while empty.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event_system.h"

namespace dg {

class Text;

class InputField : public Component, public IPointerClickHandler {
 public:
  // The name templates give this widget, and the one diagnostics use.
  static constexpr const char* kTypeName = "InputField";
  Text* textComponent = nullptr;
  GameObject* placeholder = nullptr;
  int characterLimit = 0;  // 0: no limit (counted in code points)
  bool interactable = true;

  const std::string& text() const { return text_; }
  // Sets the text (as if typed) and tells the value listeners.
  void SetText(std::string text);
  void AddValueChangedListener(std::function<void(const std::string&)> fn) { valueChanged_.push_back(std::move(fn)); }
  void AddEndEditListener(std::function<void(const std::string&)> fn) { endEdit_.push_back(std::move(fn)); }

  bool focused() const;
  void Focus();
  void Blur();
  // Typing into the focused field (from the window): UTF-8 text, a backspace, enter.
  void Type(const std::string& utf8);
  void Backspace();
  void Submit();
  // The field that has the keyboard, if any.
  static InputField* Focused();
  // A tap on `target` (nullptr: on nothing) ends the editing of the field that has the
  // keyboard, unless the tap is on that field or inside it.
  static void EndEditingUnlessOn(const GameObject* target);

  void Start() override { Refresh(); }
  void OnDisable() override;
  void OnPointerClick(const PointerEventData& e) override;
  void Deserialize(const ComponentData& data) override;

 private:
  void Refresh();
  std::string text_;
  std::vector<std::function<void(const std::string&)>> valueChanged_;
  std::vector<std::function<void(const std::string&)>> endEdit_;
};

}  // namespace dg
