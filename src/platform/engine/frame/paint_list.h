#pragma once
// A frame as a list of drawing commands, recorded by the painter's walk before anything
// is drawn. Comparing it with the last drawn frame's list tells what changed on screen:
// nothing (no frame is drawn at all), or a few rectangles that are repainted alone.
// Commands wholly under an opaque picture drawn later are dropped before that comparison,
// so what moves under an opaque full-screen background neither costs drawing nor counts
// as a change.
#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace dg {

struct PaintCommand {
  enum class Kind : uint8_t { Copy, CopyEx, Fill, Geometry };
  Kind kind = Kind::Fill;
  SDL_Texture* texture = nullptr;  // what is drawn from (not part of the identity: see content)
  uint64_t content = 0;            // what the texture shows: its art, mask or text, by value
  bool hasSrc = false;
  SDL_Rect src{};
  SDL_FRect dst{};
  double angle = 0;
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  SDL_Color color{255, 255, 255, 255};  // colour and alpha mod, or the fill's colour
  bool opaque = false;                  // covers `bounds` with fully opaque pixels: drawn without blending
  SDL_Rect cover{};                     // the pixels it covers opaquely (all of `bounds` when `opaque`)
  bool moving = false;                  // part of something that moves by itself (a sway, a caret)
  SDL_Rect clip{};                      // the clip it is drawn under
  SDL_Rect bounds{};                    // the output pixels it can touch (within the clip)
  uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;  // Geometry
  uint64_t hash = 0;  // of everything above that decides the drawn pixels
};

class PaintList {
 public:
  void Clear();
  // Adds `c` (bounds and hash are worked out here); Geometry takes its triangles along.
  // A command that touches no pixel of its clip is not kept.
  void Add(PaintCommand c, const SDL_Vertex* vertices = nullptr, int vertexCount = 0, const int* indices = nullptr,
           int indexCount = 0);
  // Drops every command wholly under the opaque part of a command that comes later.
  // Returns how many.
  int CullOccluded();

  const std::vector<PaintCommand>& commands() const { return commands_; }
  const SDL_Vertex* vertices(const PaintCommand& c) const { return vertices_.data() + c.firstVertex; }
  const int* indices(const PaintCommand& c) const { return indices_.data() + c.firstIndex; }
  bool moving() const;

 private:
  std::vector<PaintCommand> commands_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

// A stable 64-bit hash of bytes (FNV-1a), folded onto `seed`.
uint64_t HashBytes(const void* data, size_t size, uint64_t seed = 1469598103934665603ull);
inline uint64_t HashText(std::string_view text, uint64_t seed = 1469598103934665603ull) {
  return HashBytes(text.data(), text.size(), seed);
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner);
SDL_Rect IntersectRects(const SDL_Rect& a, const SDL_Rect& b);
int64_t Area(const SDL_Rect& r);

// The output pixels that differ between a frame drawn from `before` and one drawn from
// `after` (both over the same background): the bounds of what only one of them draws.
// When what both draw comes in another order, the whole `screen`.
std::vector<SDL_Rect> ChangedRegions(const PaintList& before, const PaintList& after, const SDL_Rect& screen);

// Few rectangles covering all of `rects`: overlapping ones and ones whose joint box wastes
// little are joined, then the closest pairs until at most `maxRects` are left; when they
// would cover most of `screen`, the whole screen. Every result lies within `screen`.
std::vector<SDL_Rect> MergeRegions(const std::vector<SDL_Rect>& rects, const SDL_Rect& screen, int maxRects = 6);

// The part of a picture's box that it paints opaquely, as fractions of the box (x right,
// y down); empty when none is known.
struct OpaqueArea {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  bool whole() const { return x0 <= 0 && y0 <= 0 && x1 >= 1 && y1 >= 1; }
};

// The opaque area of an SVG document: the largest rectangle with a solid (or fully opaque
// gradient) fill drawn straight on the root, inside its rounded corners; nothing when a
// style sheet, a root opacity or a missing view box could make it see-through.
OpaqueArea SvgOpaqueArea(std::string_view svg);

}  // namespace dg
