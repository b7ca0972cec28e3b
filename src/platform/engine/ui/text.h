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

  // The text as set: a template's English wording, or what the code set (already in the
  // shown language).
  const std::string& text() const { return text_; }
  void SetText(std::string text) {
    text_ = std::move(text);
    fromTemplate_ = false;
  }
  // Sets an English wording that is shown in the shown language (as a template's text is):
  // text() keeps the wording, ShownText() reads its translation.
  void SetWording(std::string english) {
    text_ = std::move(english);
    fromTemplate_ = true;
  }
  // The text a player reads: a template's wording looked up in the shown language's
  // catalogue (so it follows a change of language at once), the code's text as it is.
  std::string ShownText() const;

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
  // The shown text split into coloured runs (tags resolved against `color`).
  std::vector<Run> Runs() const;
  // The shown text without its tags.
  std::string PlainText() const;

  void Deserialize(const ComponentData& data) override;

 private:
  std::string text_;
  bool fromTemplate_ = false;
};

// Parses a colour as written in a tag: "#RRGGBB", "#RRGGBBAA" or a name (red, green, …).
bool ParseTagColor(const std::string& value, Color& out);

}  // namespace dg
