#include "platform/engine/paint/scene_painter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>
#include <vector>

#include "platform/locale/catalogue.h"
#include "platform/log/log.h"
#include "platform/engine/game_object.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/skeleton_animation.h"
#include "platform/engine/ui/text.h"

namespace dg {
namespace {

// Copies of a picture turned ahead made in one paint (a few milliseconds each).
constexpr int kTurnedCopiesPerPaint = 2;

constexpr float kPi = std::numbers::pi_v<float>;
// Button looks: a pressed button darkens and shrinks a little; a disabled one greys out.
constexpr float kPressedTint = 0.8f;
constexpr float kPressedScale = 0.95f;
const Color kDisabledTint{0.62f, 0.62f, 0.62f, 0.75f};

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

Rgba8 Bytes(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

Matrix ScaleAboutPivot(float sx, float sy) { return Matrix::TRS({}, {}, {sx, sy, 1}); }

int HAlign(TextAnchor a) { return static_cast<int>(a) % 3; }
int VAlign(TextAnchor a) { return static_cast<int>(a) / 3; }  // 0 upper, 1 middle, 2 lower

}  // namespace

ScenePainter::ScenePainter(ArtSource& art, TextSource& texts, TurnedSource& turned)
    : art_(art), texts_(texts), turnedSource_(turned), software_(turned.software()) {}

Vec2 ScenePainter::ToPixel(const Matrix& m, Vec2 local) const {
  Vec3 w = m.Apply({local.x, local.y, 0});
  return viewport_.CanvasToPixel({w.x, w.y});
}

float ScenePainter::PixelScaleX(const Matrix& m) const {
  Vec3 ax = m.ApplyVector({1, 0, 0});
  return std::hypot(ax.x, ax.y) * viewport_.scale;
}

float ScenePainter::PixelScaleY(const Matrix& m) const {
  Vec3 ay = m.ApplyVector({0, 1, 0});
  return std::hypot(ay.x, ay.y) * viewport_.scale;
}

void ScenePainter::Record(World& world, const Viewport& viewport, bool exact, DrawStats& stats, PaintList& out) {
  viewport_ = viewport;
  world_ = &world;
  stats_ = &stats;
  exact_ = exact;
  list_ = &out;
  out.Clear();
  moving_ = 0;
  hasCaret_ = false;
  turningAhead_ = false;
  // Focus does not change while a frame is painted: look the caret's text up once.
  InputField* focused = InputField::Focused();
  caretText_ = focused ? focused->textComponent : nullptr;
  ++paintCount_;
  // Nothing is drawn on the letterbox bars.
  clip_ = {static_cast<int>(std::lround(viewport.offsetX)), static_cast<int>(std::lround(viewport.offsetY)),
           static_cast<int>(std::lround(viewport.canvas.x * viewport.scale)),
           static_cast<int>(std::lround(viewport.canvas.y * viewport.scale))};
  canvasClip_ = clip_;
  const Rect canvas = RectTransform::CanvasRect(world.CanvasSize());
  for (auto& root : world.roots()) PaintObject(*root, Matrix{}, canvas, 1.0f);
  stats.quadsOccluded = out.CullOccluded();
  // What moves under an opaque picture does not keep the loop drawing.
  animating_ = out.moving();
  list_ = nullptr;
  if (paintCount_ % 120 == 0) {
    std::erase_if(sizes_, [&](const auto& e) { return paintCount_ - e.second.seenAt > 120; });
    std::erase_if(poses_, [&](const auto& e) { return paintCount_ - e.second.seenAt > 120; });
    std::erase_if(turned_, [&](const auto& e) { return paintCount_ - e.second.seenAt > 120; });
  }
}

void ScenePainter::PaintObject(GameObject& o, const Matrix& parent, const Rect& parentRect, float alpha) {
  if (!o.activeInHierarchy() || o.destroyed()) return;
  // The software renderer turns every piece of a turned object anew on every draw; one
  // that turns as one piece is drawn from pictures of it turned ahead where it can be.
  if (o.turnsAsOnePicture() && software_ && !exact_ && layerDepth_ == 0 &&
      PaintTurnedAhead(o, parent, parentRect, alpha))
    return;
  Matrix m = parent * o.transform().LocalMatrixIn(parentRect);
  const Button* button = nullptr;
  Color tint = Color::White();
  bool masks = false;
  bool moves = false;
  for (auto& c : o.components()) {
    if (!c->enabled()) continue;
    Component* comp = c.get();
    if (auto* g = dynamic_cast<CanvasGroup*>(comp)) {
      alpha *= g->alpha();
    } else if (auto* b = dynamic_cast<Button*>(comp)) {
      button = b;
    } else if (auto* s = dynamic_cast<SkeletonAnimation*>(comp)) {
      Matrix motion;
      if (Pose(s->state(), motion)) {
        m = m * motion;
        moves = true;
      }
    } else if (dynamic_cast<RectMask*>(comp)) {
      masks = true;
    }
  }
  if (alpha <= 0.002f) return;
  // Everything recorded from here down to the end of the subtree moves by itself.
  struct MovingScope {
    int& depth;
    bool on;
    ~MovingScope() {
      if (on) --depth;
    }
  } scope{moving_, moves};
  if (moves) ++moving_;
  if (button) {
    if (!button->IsInteractable()) {
      tint = kDisabledTint;
    } else if (button->pressed()) {
      tint = {kPressedTint, kPressedTint, kPressedTint, 1};
      m = m * ScaleAboutPivot(kPressedScale, kPressedScale);
    }
  }
  Rect rect = o.transform().RectIn(parentRect);
  for (auto& c : o.components()) {
    if (!c->enabled()) continue;
    if (auto* image = dynamic_cast<Image*>(c.get())) {
      PaintImage(*image, rect, m, Multiply(image->color, tint).WithAlpha(image->color.a * tint.a * alpha));
      ++stats_->objectsDrawn;
    } else if (auto* text = dynamic_cast<Text*>(c.get())) {
      PaintText(*text, rect, m, text->color.WithAlpha(text->color.a * alpha));
      ++stats_->objectsDrawn;
    }
  }
  if (o.childCount() == 0) return;
  PixelRect savedClip = clip_;
  if (masks) {
    // Children are clipped to this object's rectangle (its bounds on screen).
    Vec2 corners[4] = {ToPixel(m, rect.min()), ToPixel(m, {rect.x, rect.y + rect.height}), ToPixel(m, rect.max()),
                       ToPixel(m, {rect.x + rect.width, rect.y})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (auto& p : corners)
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    PixelRect own{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
                  static_cast<int>(std::lround(x1 - x0)), static_cast<int>(std::lround(y1 - y0))};
    clip_ = IntersectRects(clip_, own);
    if (clip_.w <= 0 || clip_.h <= 0) {
      clip_ = savedClip;
      return;  // nothing of the children can show
    }
  }
  for (int i = 0; i < o.childCount(); ++i) PaintObject(*o.child(i), m, rect, alpha);
  clip_ = savedClip;
}

bool ScenePainter::PaintTurnedAhead(GameObject& o, const Matrix& parent, const Rect& parentRect, float alpha) {
  // Its subtree as it is drawn unturned, whole (no clip of the walk around it cuts it).
  RectTransform& t = o.transform();
  const float angle = t.localEulerAngles.z;
  t.localEulerAngles.z = 0;
  PaintList* outer = list_;
  const PixelRect outerClip = clip_;
  const int outerMoving = moving_;
  const DrawStats counted = *stats_;
  layer_.Clear();
  list_ = &layer_;
  clip_ = canvasClip_;
  ++layerDepth_;
  PaintObject(o, parent, parentRect, alpha);
  --layerDepth_;
  list_ = outer;
  clip_ = outerClip;
  moving_ = outerMoving;
  t.localEulerAngles.z = angle;
  const int rasterised = stats_->artRasterised - counted.artRasterised;
  *stats_ = counted;
  stats_->artRasterised += rasterised;
  const Vec2 pivot = ToPixel(parent * t.LocalMatrixIn(parentRect), {0, 0});

  uint64_t content = HashBytes(&pivot, sizeof pivot);
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  for (const PaintCommand& c : layer_.commands()) {
    content = HashBytes(&c.hash, sizeof c.hash, content);
    x0 = std::min(x0, c.bounds.x), y0 = std::min(y0, c.bounds.y);
    x1 = std::max(x1, c.bounds.x + c.bounds.w), y1 = std::max(y1, c.bounds.y + c.bounds.h);
  }
  const PixelRect box = layer_.commands().empty() ? PixelRect{} : PixelRect{x0, y0, x1 - x0, y1 - y0};
  if (Area(box) == 0) return false;
  TurnedTrack& track = turned_[&o];
  track.seenAt = paintCount_;
  if (!track.picture || track.picture->content() != content) {
    // Made only once it stands still: an object opening, moving or fading is drawn piece
    // by piece until it rests.
    if (track.candidate != content) {
      track.candidate = content;
      turningAhead_ = true;
      return false;
    }
    track.picture.reset();
    track.picture = turnedSource_.Turn(layer_, box, pivot.x - static_cast<float>(box.x),
                                       pivot.y - static_cast<float>(box.y), content, exact_);
    if (!track.picture) return false;
  }
  TurnedCopies& picture = *track.picture;
  // A few copies a frame, made while the object is shown, before it is first turned.
  if (!picture.Prepare(kTurnedCopiesPerPaint)) turningAhead_ = true;
  const double clockwise = -static_cast<double>(angle);                 // the replay turns clockwise on screen
  if (std::abs(std::remainder(clockwise, 360.0)) < 0.01) return false;  // unturned: drawn as it is
  const int step = TurnedCopies::StepOf(clockwise);
  void* copy = picture.Copy(step);
  if (!copy) return false;
  const float half = static_cast<float>(picture.side()) / 2;
  PaintCommand cmd;
  cmd.kind = PaintCommand::Kind::Copy;
  cmd.texture = copy;
  cmd.content = HashBytes(&step, sizeof step, content);
  cmd.dst = {std::round(pivot.x - half), std::round(pivot.y - half), static_cast<float>(picture.side()),
             static_cast<float>(picture.side())};
  cmd.clip = clip_;
  cmd.moving = moving_ > 0;
  list_->Add(cmd);
  ++stats_->turnedAhead;
  return true;
}

bool ScenePainter::Pose(const AnimationState& s, Matrix& out) {
  // Reduced motion: the skeleton keeps its rest pose.
  if (world_ && world_->presentation().reducedMotion) return false;
  // Screenshots show the pose at this very time.
  if (exact_ || !world_) return s.Pose(out);
  // A tree swaying or squashing is a decoration: it takes a new pose on the decorations'
  // steps of the world's clock only, but a squash starting (a tap) shows in its own frame.
  auto step = static_cast<int64_t>(std::floor(world_->time() * kDecorationPosesPerSecond));
  auto [found, added] = poses_.try_emplace(&s);
  PoseTrack& track = found->second;
  bool started = s.current() != track.animation || s.time() < track.time;
  bool again = added || step != track.step || (started && s.MotionOf(s.current()).shape == MotionShape::Squash);
  if (again) {
    track.step = step;
    track.animation = s.current();
    track.moves = s.Pose(track.motion);
  }
  track.time = s.time();
  track.seenAt = paintCount_;
  out = track.motion;
  return track.moves;
}

bool ScenePainter::AnimatingSize(const Image& image, int width, int height) {
  auto [found, added] = sizes_.try_emplace(&image);
  SizeTrack& t = found->second;
  const double now = world_ ? world_->time() : 0;
  if (added) {
    t.width = width, t.height = height;  // first seen: at its size, not changing it
  } else if (t.width != width || t.height != height) {
    t.width = width, t.height = height;
    t.changedAt = now;
    t.changed = true;
  }
  t.seenAt = paintCount_;
  // A size that changed within the last two decoration steps is still moving: a squash
  // takes a new size only once a step, and an exact raster taken in between would be a
  // frame of its own. It settles on a step too, in a frame drawn anyway.
  auto step = [](double time) { return static_cast<int64_t>(std::floor(time * kDecorationPosesPerSecond)); };
  return t.changed && step(now) - step(t.changedAt) < 2;
}

void ScenePainter::PaintImage(const Image& image, const Rect& rectIn, const Matrix& m, Color color) {
  if (color.a <= 0.002f) return;
  Rect rect = rectIn;
  float psx = PixelScaleX(m), psy = PixelScaleY(m);
  const Raster* raster = nullptr;
  if (!image.sprite.empty()) {
    if (image.preserveAspect) {
      float aspect = art_.Aspect(image.sprite);
      if (aspect > 0 && rect.height > 0) {
        float w = rect.width, h = rect.height;
        if (w / h > aspect) w = h * aspect;
        else h = w / aspect;
        rect = {rect.x + (rect.width - w) / 2, rect.y + (rect.height - h) / 2, w, h};
      }
    }
    int pw = static_cast<int>(std::lround(rect.width * psx)), ph = static_cast<int>(std::lround(rect.height * psy));
    if (pw <= 0 || ph <= 0) return;
    bool moving = AnimatingSize(image, pw, ph);
    int before = art_.rasterisedCount();
    raster = art_.Get(image.sprite, pw, ph, moving && !exact_);
    stats_->artRasterised += art_.rasterisedCount() - before;
    if (raster) {
      uint64_t content = HashText(image.sprite, static_cast<uint64_t>(raster->width) << 32 | raster->height);
      Filled(image, {raster, content, OpaqueArt(image.sprite)}, rect, m, color);
      return;
    }
  }
  // A solid shape: plain, or rounded through a mask; an outline is a larger shape behind.
  int pw = static_cast<int>(std::lround(rect.width * psx)), ph = static_cast<int>(std::lround(rect.height * psy));
  if (pw <= 0 || ph <= 0) return;
  float radiusPx = image.cornerRadius * std::min(psx, psy);
  auto shape = [&](const Rect& r, Color c) {
    int w = static_cast<int>(std::lround(r.width * psx)), h = static_cast<int>(std::lround(r.height * psy));
    if (w <= 0 || h <= 0) return;
    int radius = static_cast<int>(std::lround(radiusPx));
    const Raster* mask = radiusPx >= 0.5f ? art_.RoundedMask(w, h, radius) : nullptr;
    // A mask's texels are its size and radius; a plain shape covers its box.
    uint64_t content = mask ? HashText("mask", (static_cast<uint64_t>(w) << 40) ^ (static_cast<uint64_t>(h) << 20) ^
                                                   static_cast<uint64_t>(radius))
                            : 0;
    // Inside its rounded corners a shape is opaque (where its colour is).
    float ix = mask ? 0.3f * radius / static_cast<float>(w) : 0, iy = mask ? 0.3f * radius / static_cast<float>(h) : 0;
    Filled(image, {mask, content, OpaqueArea{ix, iy, 1 - ix, 1 - iy}}, r, m, c);
  };
  if (image.outlineWidth > 0 && image.outlineColor.a > 0) {
    Color oc = image.outlineColor.WithAlpha(image.outlineColor.a * color.a);
    shape(rect, oc);
    float ow = image.outlineWidth;
    Rect inner{rect.x + ow, rect.y + ow, rect.width - 2 * ow, rect.height - 2 * ow};
    float savedRadius = radiusPx;
    radiusPx = std::max(0.0f, radiusPx - ow * std::min(psx, psy));
    if (inner.width > 0 && inner.height > 0) shape(inner, color);
    radiusPx = savedRadius;
  } else {
    shape(rect, color);
  }
}

void ScenePainter::Filled(const Image& image, const Source& source, const Rect& r, const Matrix& m, Color color) {
  float f = image.fillAmount();
  if (image.type != Image::Type::Filled || f >= 1) {
    Quad(source, nullptr, r, m, color);
    return;
  }
  if (f <= 0) return;
  if (image.fillMethod == Image::FillMethod::Radial360) {
    Radial(source, r, m, color, f, image.fillOrigin, image.fillClockwise);
    return;
  }
  const Raster* raster = source.raster;
  int tw = raster ? raster->width : 0, th = raster ? raster->height : 0;
  Rect part = r;
  PixelRect src{0, 0, tw, th};
  if (image.fillMethod == Image::FillMethod::Horizontal) {
    part.width = r.width * f;
    src.w = std::max(1, static_cast<int>(std::lround(tw * f)));
    if (image.fillOrigin == 1) {  // from the right edge
      part.x = r.x + r.width - part.width;
      src.x = tw - src.w;
    }
  } else {
    part.height = r.height * f;
    src.h = std::max(1, static_cast<int>(std::lround(th * f)));
    if (image.fillOrigin == 1) {  // from the top edge
      part.y = r.y + r.height - part.height;
    } else {  // from the bottom: texture rows run downwards
      src.y = th - src.h;
    }
  }
  Quad(source, raster ? &src : nullptr, part, m, color);
}

void ScenePainter::Quad(const Source& source, const PixelRect* src, const Rect& local, const Matrix& m, Color color) {
  Vec3 ax = m.ApplyVector({1, 0, 0}), ay = m.ApplyVector({0, 1, 0});
  float w = local.width * std::hypot(ax.x, ax.y) * viewport_.scale;
  float h = local.height * std::hypot(ay.x, ay.y) * viewport_.scale;
  if (w < 0.25f || h < 0.25f) return;
  Vec2 c = ToPixel(m, local.center());
  float angle = -std::atan2(ax.y, ax.x) * 180.0f / kPi;  // the replay turns clockwise on screen
  bool mirrored = ax.x * ay.y - ax.y * ay.x < 0;
  bool turned = std::abs(angle) > 0.01f;
  // Skip what lies wholly outside the clip.
  float reach = turned ? std::hypot(w, h) / 2 : 0;
  float hx = turned ? reach : w / 2, hy = turned ? reach : h / 2;
  if (c.x + hx < clip_.x || c.x - hx > clip_.x + clip_.w || c.y + hy < clip_.y || c.y - hy > clip_.y + clip_.h) return;
  PixelRectF dst{std::round(c.x - w / 2), std::round(c.y - h / 2), std::round(w), std::round(h)};
  if (dst.w < 1) dst.w = 1;
  if (dst.h < 1) dst.h = 1;
  PaintCommand cmd;
  cmd.clip = clip_;
  cmd.moving = moving_ > 0;
  cmd.color = Bytes(color);
  cmd.content = source.content;
  cmd.dst = dst;
  // Only what is drawn at full alpha from opaque texels (or a plain shape) hides what is
  // under it; a picture opaque only in part hides what lies under that part, a pixel in
  // from its edges (scaled texels blend with their neighbours).
  if (cmd.color.a == 255 && !src) {
    cmd.opaque = source.opaque.whole();
    if (!cmd.opaque && !source.opaque.empty()) {
      int x0 = static_cast<int>(std::ceil(dst.x + source.opaque.x0 * dst.w)) + 1;
      int x1 = static_cast<int>(std::floor(dst.x + source.opaque.x1 * dst.w)) - 1;
      int y0 = static_cast<int>(std::ceil(dst.y + source.opaque.y0 * dst.h)) + 1;
      int y1 = static_cast<int>(std::floor(dst.y + source.opaque.y1 * dst.h)) - 1;
      if (x1 > x0 && y1 > y0) cmd.cover = {x0, y0, x1 - x0, y1 - y0};
    }
  }
  if (source.raster) {
    cmd.texture = source.raster->texture;
    if (src) cmd.hasSrc = true, cmd.src = *src;
    if (!turned && !mirrored) {
      cmd.kind = PaintCommand::Kind::Copy;
    } else {
      cmd.kind = PaintCommand::Kind::CopyEx;
      cmd.angle = angle;
      cmd.mirrored = mirrored;
    }
    list_->Add(cmd);
    return;
  }
  if (!turned) {
    cmd.kind = PaintCommand::Kind::Fill;
    list_->Add(cmd);
    return;
  }
  const Rgba8 sc = cmd.color;
  Vec2 p[4] = {ToPixel(m, local.min()), ToPixel(m, {local.x, local.y + local.height}), ToPixel(m, local.max()),
               ToPixel(m, {local.x + local.width, local.y})};
  FrameVertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {{p[i].x, p[i].y}, sc, {0, 0}};
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  cmd.kind = PaintCommand::Kind::Geometry;
  list_->Add(cmd, v, 4, idx, 6);
}

void ScenePainter::Radial(const Source& source, const Rect& r, const Matrix& m, Color color, float amount, int origin,
                          bool clockwise) {
  // The swept part of the rectangle, as a fan around its centre: corners the sweep passes
  // are fan vertices, so the outline stays the rectangle's.
  const float startDeg[4] = {-90, 0, 90, 180};  // bottom, right, top, left (y up)
  float start = startDeg[std::clamp(origin, 0, 3)] * kPi / 180;
  float sweep = amount * 2 * kPi * (clockwise ? -1.0f : 1.0f);
  Vec2 centre = r.center();
  float hw = r.width / 2, hh = r.height / 2;
  auto boundary = [&](float a) {
    float cx = std::cos(a), cy = std::sin(a);
    float t =
        std::min(std::abs(cx) > 1e-6f ? hw / std::abs(cx) : 1e30f, std::abs(cy) > 1e-6f ? hh / std::abs(cy) : 1e30f);
    return Vec2{centre.x + cx * t, centre.y + cy * t};
  };
  std::vector<float> angles{start};
  float cornerAngles[4] = {std::atan2(hh, hw), std::atan2(hh, -hw), std::atan2(-hh, -hw), std::atan2(-hh, hw)};
  std::vector<float> passed;
  for (float ca : cornerAngles) {
    // The corner's angle expressed along the sweep, within (0, |sweep|).
    float rel = clockwise ? start - ca : ca - start;
    rel = std::fmod(rel, 2 * kPi);
    if (rel <= 1e-5f) rel += 2 * kPi;
    if (rel < std::abs(sweep)) passed.push_back(rel);
  }
  std::sort(passed.begin(), passed.end());
  for (float rel : passed) angles.push_back(start + (clockwise ? -rel : rel));
  angles.push_back(start + sweep);

  const Rgba8 sc = Bytes(color);
  auto vertex = [&](Vec2 local) {
    Vec2 p = ToPixel(m, local);
    float u = r.width > 0 ? (local.x - r.x) / r.width : 0, v = r.height > 0 ? 1 - (local.y - r.y) / r.height : 0;
    return FrameVertex{{p.x, p.y}, sc, {u, v}};
  };
  std::vector<FrameVertex> verts{vertex(centre)};
  for (float a : angles) verts.push_back(vertex(boundary(a)));
  std::vector<int> idx;
  for (size_t i = 1; i + 1 < verts.size(); ++i)
    idx.insert(idx.end(), {0, static_cast<int>(i), static_cast<int>(i + 1)});
  PaintCommand cmd;
  cmd.kind = PaintCommand::Kind::Geometry;
  cmd.texture = source.raster ? source.raster->texture : art_.White();
  cmd.content = source.raster ? source.content : HashText("white");
  cmd.clip = clip_;
  cmd.moving = moving_ > 0;
  list_->Add(cmd, verts.data(), static_cast<int>(verts.size()), idx.data(), static_cast<int>(idx.size()));
}

namespace {

// The ellipsis an abbreviated text ends with.
constexpr const char* kEllipsis = "\u2026";

// The first `kept` characters of `runs`, the ellipsis after them.
std::vector<Text::Run> Cut(const std::vector<Text::Run>& runs, int kept) {
  std::vector<Text::Run> out;
  int left = kept;
  for (const Text::Run& run : runs) {
    if (left <= 0) break;
    size_t i = 0;
    while (i < run.text.size() && left > 0) {
      unsigned char c = static_cast<unsigned char>(run.text[i]);
      i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      --left;
    }
    out.push_back({run.text.substr(0, std::min(i, run.text.size())), run.color});
  }
  while (!out.empty() && !out.back().text.empty() && out.back().text.back() == ' ') out.back().text.pop_back();
  if (out.empty()) out.push_back({"", runs.empty() ? Color{} : runs.front().color});
  out.back().text += kEllipsis;
  return out;
}

// The runs a text draws: its coloured pieces (rich text), or its shown wording whole.
std::vector<Text::Run> RunsOf(const Text& text, const std::string& shown) {
  return text.richText ? text.Runs() : std::vector<Text::Run>{{shown, text.color}};
}

int CharacterCount(const std::vector<Text::Run>& runs) {
  int n = 0;
  for (const Text::Run& run : runs)
    for (char c : run.text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

const TextLayout* ScenePainter::TextAt(const Text& text, int px, int kept, int wrapWidth, int h,
                                       const std::string& shown, std::string* keyOut) {
  std::string key = shown;
  char tail[200];
  std::snprintf(tail, sizeof tail, "\x1f%d|%d|%d|%d|%d|%d|%.3f|%.3f,%.3f,%.3f|%.3f,%.3f,%.3f,%.3f", px, kept,
                text.bold ? 1 : 0, wrapWidth, h, text.richText ? 1 : 0, text.lineSpacing, text.color.r, text.color.g,
                text.color.b, text.outlineColor.r, text.outlineColor.g, text.outlineColor.b, text.outlineColor.a);
  key += tail;
  if (keyOut) *keyOut = key;
  return texts_.Layout(key, [&](TextRequest& r) {
    ++stats_->textsRendered;
    // Parsed only here, when the block is made: a drawn text's block comes from the cache.
    const std::vector<Text::Run> runs = RunsOf(text, shown);
    for (auto& run : kept < 0 ? runs : Cut(runs, kept))
      r.runs.push_back({run.text, run.color.WithAlpha(text.color.a > 0 ? run.color.a / text.color.a : 1)});
    r.pixelSize = px;
    r.bold = text.bold;
    r.wrapWidth = wrapWidth;
    r.hAlign = h;
    r.lineSpacing = text.lineSpacing;
    r.outline = text.outlineColor;
  });
}

// A text is drawn at the size asked (its own, times the player's text size) when it fits its
// box; else at the largest size down to a floor (three fifths of its own, and never under 10
// pixels) at which it fits; else at the floor with as many characters as fit before an
// ellipsis. Fitting means: no wider than the box, and no taller than the box or one line at
// its own size, whichever is more (a box drawn lower than its one line of text is the
// template's choice, not an overflow; a larger text size is not), in no more lines than at
// its own size.
ScenePainter::Fit ScenePainter::FitText(const Text& text, const std::string& shown, int ownPx, int designPx, int boxW,
                                        int boxH, int h, const std::string& key) {
  if (auto found = fits_.find(key); found != fits_.end()) return found->second;
  if (fits_.size() > 4096) fits_.clear();
  const int wrapWidth = text.wrap ? std::max(1, boxW) : 0;
  const TextLayout* design = TextAt(text, designPx, -1, wrapWidth, h, shown);
  Fit fit{designPx, -1};
  if (!design) return fits_[key] = fit;
  const TextLayout* own = ownPx == designPx ? design : TextAt(text, ownPx, -1, wrapWidth, h, shown);
  const int outline = text.outlineColor.a > 0 ? std::max(1, ownPx / 14) : 0;
  const int tallest = std::max(boxH, (own ? own->lineHeight : design->lineHeight) + 2 * outline);
  // A larger text size never wraps a text onto more lines than its own size does.
  const int mostLines = own ? own->lines : design->lines;
  auto fits = [&](const TextLayout* b) {
    return b && b->width <= boxW && b->height <= tallest && (b == own || b->lines <= mostLines);
  };
  if (fits(design)) return fits_[key] = fit;
  const int floor = std::max(10, ownPx * 3 / 5);
  for (fit.pixelSize = designPx - 1; fit.pixelSize > floor; --fit.pixelSize)
    if (fits(TextAt(text, fit.pixelSize, -1, wrapWidth, h, shown))) return fits_[key] = fit;
  fit.pixelSize = std::min(floor, designPx);
  if (fits(TextAt(text, fit.pixelSize, -1, wrapWidth, h, shown))) return fits_[key] = fit;
  // The most characters that fit before the ellipsis, by halving.
  int low = 0, high = CharacterCount(RunsOf(text, shown));
  while (low < high) {
    int mid = (low + high + 1) / 2;
    if (fits(TextAt(text, fit.pixelSize, mid, wrapWidth, h, shown))) low = mid;
    else high = mid - 1;
  }
  fit.keptCharacters = low;
  const bool outside = !fits(TextAt(text, fit.pixelSize, low, wrapWidth, h, shown));
  log::Warning(std::string("text fit: \"") + shown + "\" " + (outside ? "does not fit" : "is abbreviated to fit") +
               " its box (" + std::to_string(boxW) + "x" + std::to_string(boxH) + " px) at " +
               std::to_string(fit.pixelSize) + " px");
  return fits_[key] = fit;
}

void ScenePainter::PaintText(const Text& text, const Rect& rect, const Matrix& m, Color color) {
  bool caretHere = caretText_ == &text;
  if (color.a <= 0.002f && !caretHere) return;
  float k = PixelScaleY(m);
  // The player's text size makes the text larger; the fit below keeps it in its box.
  const float scale = world_ ? std::max(1.0f, world_->presentation().textScale) : 1.0f;
  const int ownPx = static_cast<int>(std::lround(text.fontSize * k));
  const int designPx = static_cast<int>(std::lround(text.fontSize * k * scale));
  if (ownPx < 1) return;
  const int boxW = std::max(1, static_cast<int>(std::lround(rect.width * PixelScaleX(m))));
  const int boxH = std::max(1, static_cast<int>(std::lround(rect.height * k)));
  int h = HAlign(text.alignment);
  // A right-to-left language reads from the right: what stands at the left edge in the
  // others stands at the right edge there.
  if (Catalogue::Shown().rightToLeft && h != 1) h = 2 - h;
  const std::string shown = text.ShownText();
  // Everything that shapes the block, as the fit's key; an input field's text (the caret's)
  // is never abbreviated, as the player is typing it.
  char tail[96];
  std::snprintf(tail, sizeof tail, "\x1f%d|%d|%d|%d|%d|%d|%d|%d|%d|%.3f|%d", ownPx, designPx, boxW, boxH, h,
                caretHere ? 1 : 0, text.bold ? 1 : 0, text.wrap ? 1 : 0, text.richText ? 1 : 0, text.lineSpacing,
                text.outlineColor.a > 0 ? 1 : 0);
  Fit fit = caretHere ? Fit{designPx, -1} : FitText(text, shown, ownPx, designPx, boxW, boxH, h, shown + tail);
  const int wrapWidth = text.wrap ? boxW : 0;
  std::string key;
  const TextLayout* block = TextAt(text, fit.pixelSize, fit.keptCharacters, wrapWidth, h, shown, &key);
  if (!block) return;
  // The block in the object's local units, placed by the alignment.
  float kx = PixelScaleX(m), ky = k;
  float bw = block->width / kx, bh = block->height / ky;
  float x = h == 0 ? rect.x : h == 1 ? rect.x + (rect.width - bw) / 2 : rect.x + rect.width - bw;
  int v = VAlign(text.alignment);
  float top = v == 0 ? rect.y + rect.height : v == 1 ? rect.y + (rect.height + bh) / 2 : rect.y + bh;
  Rect local{x, top - bh, bw, bh};
  // A blinking caret moves by itself; its text with it, so that the caret's off phase
  // still shows that something on screen is animating.
  if (caretHere) ++moving_;
  if (block->texture) {
    Raster raster{block->texture, block->width, block->height};
    // The block carries the run colours; only the text's own alpha (and the groups') applies.
    Quad({&raster, HashText(key), {}}, nullptr, local, m, Color{1, 1, 1, color.a});
  }
  if (caretHere) {
    bool on = world_ == nullptr || std::fmod(world_->time(), 1.0) < 0.5 || exact_;
    float cx = x + block->caretX / kx, cy = top - block->caretY / ky;
    float lh = block->lineHeight / ky;
    Rect caretRect{cx, cy - lh, std::max(2.0f / kx, 1.5f), lh};
    Vec2 p = ToPixel(m, {caretRect.x, caretRect.y + caretRect.height});
    caret_ = {static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(caretRect.width * kx),
              static_cast<int>(caretRect.height * ky)};
    hasCaret_ = true;
    if (on) Quad({}, nullptr, caretRect, m, text.color.WithAlpha(std::max(color.a, 0.8f)));
    --moving_;
  }
}

OpaqueArea ScenePainter::OpaqueArt(const std::string& sprite) {
  auto found = opaqueArt_.find(sprite);
  if (found != opaqueArt_.end()) return found->second;
  OpaqueArea opaque;
  if (sprite.ends_with(".svg") && world_) {
    std::ifstream in(world_->assetsRoot() + "/" + sprite, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (in) opaque = SvgOpaqueArea(text.str());
  }
  opaqueArt_.emplace(sprite, opaque);
  return opaque;
}

}  // namespace dg
