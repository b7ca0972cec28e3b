#pragma once
// An offscreen renderer over a fresh World, with helpers to build small widget trees and
// read back what was drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/drivers/sdl/renderer.h"
#include "platform/drivers/sdl/sdl_session.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"

namespace dg::test {

class RenderTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(session_.ok()) << session_.error();
    std::string error;
    // Pictures made at once, not on the worker: the tests look at the pixels a frame settles on.
    RendererOptions options;
    options.artOnWorker = false;
    renderer_ = Renderer::Create(options, &error);
    ASSERT_TRUE(renderer_) << error;
  }
  void TearDown() override { renderer_.reset(); }

  // An object of `size` centred at canvas point `pos` (canvas: y up, origin at the centre).
  GameObject* Box(const char* name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
    GameObject* o = world_.CreateObject(name, parent);
    o->transform().anchoredPosition = pos;
    o->transform().sizeDelta = size;
    return o;
  }
  Image* Solid(const char* name, Vec2 pos, Vec2 size, Color c, GameObject* parent = nullptr) {
    Image* img = Box(name, pos, size, parent)->AddComponent<Image>();
    img->color = c;
    return img;
  }
  void Draw() {
    world_.Step(1.0f / 60.0f);
    renderer_->Draw(world_, true);
  }
  // The drawn colour at a canvas point.
  Color At(Vec2 canvas) const {
    Vec2 p = renderer_->viewport().CanvasToPixel(canvas);
    return renderer_->ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  static bool Near(Color a, Color b, float tolerance = 0.06f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
  }
  bool IsBackground(Vec2 canvas) const { return Near(At(canvas), renderer_->background, 0.02f); }

  SdlSession session_{true};
  World world_;
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace dg::test

namespace dg {
inline std::ostream& operator<<(std::ostream& os, const Color& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
}  // namespace dg
