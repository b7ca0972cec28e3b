#pragma once
// A picture downloaded from the web, ready to be shown: its encoded bytes, its pixel size
// read from the file's header, and the sprite's rectangle (the whole picture) and pivot
// (its centre). Drawing decodes the bytes; here only PNG, JPEG and GIF headers are read.
#include <optional>
#include <string>

#include "platform/engine/math.h"
#include "platform/engine/rect_transform.h"

namespace dg {

struct WebSprite {
  std::string bytes;   // the image file as downloaded
  std::string format;  // "png", "jpeg" or "gif"
  int width = 0;
  int height = 0;
  Rect rect;               // (0, 0, width, height)
  Vec2 pivot{0.5f, 0.5f};  // the centre
};

// The sprite for an image file's bytes; nullopt, with *error saying why, when the bytes are
// not a PNG, JPEG or GIF file with a sensible size (1 to 16384 pixels each way).
std::optional<WebSprite> WebSpriteFromBytes(std::string bytes, std::string* error);

}  // namespace dg
