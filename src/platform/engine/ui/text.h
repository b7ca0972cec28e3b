#pragma once
// A text label. With rich text on, "<color=#RRGGBB>…</color>" (or a colour name such as
// "red") colours a run; the tags are kept in `text` and read by the renderer.
#include <string>
#include <vector>

#include "platform/engine/ui/graphic.h"

namespace dg {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
 public:
  // The name templates give this widget, and the one diagnostics use.
  static constexpr const char* kTypeName = "Text";
  Text() { raycastTarget = false; }

  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }

  int fontSize = 28;
  bool bold = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  bool richText = true;
  float lineSpacing = 1.0f;
  Color outlineColor{0, 0, 0, 0};  // a soft outline behind the glyphs, when alpha > 0

  // A run of text in one colour, tags removed.
  struct Run {
    std::string text;
    Color color;
  };
  // The text split into coloured runs (tags resolved against `color`).
  std::vector<Run> Runs() const;
  // The text without its tags.
  std::string PlainText() const;

  void Deserialize(const ComponentData& data) override;

 private:
  std::string text_;
};

// Parses a colour as written in a tag: "#RRGGBB", "#RRGGBBAA" or a name (red, green, …).
bool ParseTagColor(const std::string& value, Color& out);

}  // namespace dg
