#pragma once
// Walks a World's object tree in drawing order and records each graphic as a drawing
// command (the part of the renderer that knows the widgets' looks); the frame it records
// is drawn by the replay (frame_replay.h).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/rect_transform.h"
#include "platform/engine/frame/paint_list.h"
#include "platform/engine/frame/paint_stats.h"
#include "platform/engine/frame/viewport.h"
#include "platform/engine/paint/paint_sources.h"
#include "platform/engine/ui/text.h"

namespace dg {

class AnimationState;
class World;
class GameObject;
class Image;
class Text;

class ScenePainter {
 public:
  // `turned` makes the pictures turned ahead (and tells whether the driver draws with the CPU).
  ScenePainter(ArtSource& art, TextSource& texts, TurnedSource& turned);

  // Records every root of `world` into `out` (nothing is drawn yet); `exact`: see Renderer::Draw.
  void Record(World& world, const Viewport& viewport, bool exact, DrawStats& stats, PaintList& out);
  // True when the last Record kept something that moves by itself (a skeleton's motion, a
  // blinking caret), so the loop must keep drawing although the world is idle.
  // Pictures still being turned ahead count too: the loop runs until they are made.
  bool animating() const { return animating_ || turningAhead_; }
  // The canvas in output pixels as of the last Record.
  const PixelRect& canvasClip() const { return canvasClip_; }
  bool caret(PixelRect& out) const {
    out = caret_;
    return hasCaret_;
  }

 private:
  // A skeleton's pose as last taken (see Pose).
  struct PoseTrack {
    int64_t step = 0;       // the world's clock step it was taken in
    std::string animation;  // the animation playing then
    float time = 0;         // its time at the last paint (it starts again when it goes back)
    bool moves = false;
    Matrix motion;
    uint64_t seenAt = 0;
  };
  struct SizeTrack {
    int width = 0, height = 0;
    bool changed = false;  // its size has changed since it was first seen
    double changedAt = 0;  // the world's time of that change
    uint64_t seenAt = 0;
  };

  // `parentRect`: the parent's rectangle (the canvas for a root), passed down the walk.
  void PaintObject(GameObject& o, const Matrix& parent, const Rect& parentRect, float alpha);
  void PaintImage(const Image& image, const Rect& rect, const Matrix& m, Color color);
  void PaintText(const Text& text, const Rect& rect, const Matrix& m, Color color);
  // What a texture shows, for telling frames apart: `content` names it by value (its art
  // and raster size, its mask, its text); `opaque`: the part of it whose texels are opaque.
  struct Source {
    const Raster* raster = nullptr;  // null: a solid shape
    uint64_t content = 0;
    OpaqueArea opaque;
  };
  // A textured or solid quad: `src` in texels (null: whole raster), `local` the part of
  // the object's rectangle it covers.
  void Quad(const Source& source, const PixelRect* src, const Rect& local, const Matrix& m, Color color);
  void Filled(const Image& image, const Source& source, const Rect& rect, const Matrix& m, Color color);
  void Radial(const Source& source, const Rect& rect, const Matrix& m, Color color, float amount, int origin,
              bool clockwise);
  // The part of the picture at `sprite` that it paints opaquely (looked up once).
  OpaqueArea OpaqueArt(const std::string& sprite);
  Vec2 ToPixel(const Matrix& m, Vec2 local) const;
  float PixelScaleX(const Matrix& m) const;
  float PixelScaleY(const Matrix& m) const;
  bool AnimatingSize(const Image& image, int width, int height);
  // An object that turns as one picture, recorded as one copy of it turned ahead; false
  // (nothing recorded) while no copy at its angle is made, or it is not turned at all.
  bool PaintTurnedAhead(GameObject& o, const Matrix& parent, const Rect& parentRect, float alpha);
  // The motion of a skeleton stand-in (its subtree about the pivot); false: none.
  bool Pose(const AnimationState& s, Matrix& out);

  // How a text is drawn to fit its box: the pixel size and, when even the floor size is too
  // large, how many of its characters stand before an ellipsis (-1: all of them).
  struct Fit {
    int pixelSize = 0;
    int keptCharacters = -1;
  };
  // The fit of a text, found once for its wording, box, sizes and the look that changes its
  // width (fits_, by the same key).
  Fit FitText(const Text& text, const std::string& shown, int ownSize, int designSize, int boxWidth, int boxHeight,
              int hAlign, const std::string& key);
  // The text's block at `pixelSize`, cut to `keptCharacters` with an ellipsis (-1: whole).
  const TextLayout* TextAt(const Text& text, int pixelSize, int keptCharacters, int wrapWidth, int hAlign,
                           const std::string& shown, std::string* keyOut = nullptr);

  ArtSource& art_;
  std::unordered_map<std::string, Fit> fits_;
  TextSource& texts_;
  TurnedSource& turnedSource_;
  Viewport viewport_;
  World* world_ = nullptr;
  DrawStats* stats_ = nullptr;
  bool exact_ = false;
  bool software_ = false;  // the renderer draws with the CPU
  bool animating_ = false;
  bool hasCaret_ = false;
  const Text* caretText_ = nullptr;  // the focused input field's text, this paint
  PixelRect caret_{};
  PixelRect clip_{};
  PixelRect canvasClip_{};
  PaintList* list_ = nullptr;
  int moving_ = 0;  // depth of self-moving subtrees around the object being recorded
  uint64_t paintCount_ = 0;
  std::unordered_map<std::string, OpaqueArea> opaqueArt_;
  std::unordered_map<const Image*, SizeTrack> sizes_;
  std::unordered_map<const AnimationState*, PoseTrack> poses_;
  // Pictures turned ahead, by object; a candidate's content must stay the same for two
  // paints (not moving, not fading in) before it is composed.
  struct TurnedTrack {
    std::unique_ptr<TurnedCopies> picture;
    uint64_t candidate = 0;
    uint64_t seenAt = 0;
  };
  std::unordered_map<const GameObject*, TurnedTrack> turned_;
  PaintList layer_;            // a turning object's subtree as recorded unturned
  int layerDepth_ = 0;         // inside such a recording
  bool turningAhead_ = false;  // a picture's copies are still being made
};

}  // namespace dg
