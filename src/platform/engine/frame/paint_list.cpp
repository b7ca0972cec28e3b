/*
 * Turns drawing commands into clipped, hashed entries, compares two frames' lists, and boils the
 * difference down to a few rectangles to repaint. Add fixes each command's bounds, opaque cover
 * and hash; the culling pass relies on bounds and cover, and ChangedRegions matches commands by
 * hash alone and reports their bounds, which MergeRegions then joins. Culling has to run before
 * the comparison if hidden commands are not to count as changes. The second half is a cautious
 * text scan of an SVG that finds a rectangle known to be opaque, and answers "none" when it can't
 * tell.
 */
#include "platform/engine/frame/paint_list.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>

namespace dg {
namespace {

// Rounds outwards, so a pixel that is only partly touched still counts: x from 10.2 to 20.5 gives
// x = 10, w = 11. Reversed edges give a zero size, not a negative one.
SDL_Rect Box(float x0, float y0, float x1, float y1) {
  int ix0 = static_cast<int>(std::floor(x0)), iy0 = static_cast<int>(std::floor(y0));
  int ix1 = static_cast<int>(std::ceil(x1)), iy1 = static_cast<int>(std::ceil(y1));
  return {ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
}

// An empty rectangle would still stretch the result to its position, so MergeRegions filters those
// out first.
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// The <= also accepts rectangles that only share an edge or a corner, such as x 0..10 and x
// 10..20.
bool Touch(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

// Hashes the raw bytes, so T must have no padding: stray padding bytes would make equal values
// hash differently.
template <typename T>
uint64_t HashOf(const T& value, uint64_t seed) {
  return HashBytes(&value, sizeof value, seed);
}

// The bounds of a command in output pixels, before its clip. Turned pictures and triangles
// get a pixel of margin: their edges are sampled, not cut at whole pixels.
SDL_Rect Reach(const PaintCommand& c, const SDL_Vertex* v) {
  if (c.kind == PaintCommand::Kind::Geometry) {
    if (c.vertexCount == 0) return {0, 0, 0, 0};
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (uint32_t i = 1; i < c.vertexCount; ++i) {
      x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
      y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
    }
    return Box(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
  }
  const SDL_FRect& d = c.dst;
  // Turns below 0.001 degrees count as none and take the plain box at the end.
  if (c.kind == PaintCommand::Kind::CopyEx && std::abs(c.angle) > 0.001) {
    // The box around a rectangle turned about its centre: each half extent adds the share of both
    // sides. A 100 x 20 picture turned by 90 degrees gets hw = 10 and hh = 50.
    double a = c.angle * M_PI / 180;
    float hw = static_cast<float>((std::abs(d.w * std::cos(a)) + std::abs(d.h * std::sin(a))) / 2);
    float hh = static_cast<float>((std::abs(d.w * std::sin(a)) + std::abs(d.h * std::cos(a))) / 2);
    float cx = d.x + d.w / 2, cy = d.y + d.h / 2;
    return Box(cx - hw - 1, cy - hh - 1, cx + hw + 1, cy + hh + 1);
  }
  return Box(d.x, d.y, d.x + d.w, d.y + d.h);
}

}  // namespace

// The result can be passed as the next call's seed, which is how Add chains its fields; the order
// of the calls therefore matters. With size 0 the seed comes back and data is not read.
uint64_t HashBytes(const void* data, size_t size, uint64_t seed) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t h = seed;
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

// Shared edges count as inside, so a rectangle contains its equal.
bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// Without overlap the width or height is 0 while x and y still hold numbers, so test the result
// with Area.
SDL_Rect IntersectRects(const SDL_Rect& a, const SDL_Rect& b) {
  int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Widened to 64 bits before the multiplication, so large sides don't overflow an int.
int64_t Area(const SDL_Rect& r) { return static_cast<int64_t>(std::max(0, r.w)) * std::max(0, r.h); }

void PaintList::Clear() {
  commands_.clear();
  vertices_.clear();
  indices_.clear();
}

void PaintList::Add(PaintCommand c, const SDL_Vertex* vertices, int vertexCount, const int* indices, int indexCount) {
  if (c.kind == PaintCommand::Kind::Geometry) {
    // Taken before the arrays grow below, so it is where this command's triangles will start. The
    // indices are stored unchanged and count from the command's own first vertex, not from the
    // start of the shared array.
    c.firstVertex = static_cast<uint32_t>(vertices_.size());
    c.vertexCount = static_cast<uint32_t>(vertexCount);
    c.firstIndex = static_cast<uint32_t>(indices_.size());
    c.indexCount = static_cast<uint32_t>(indexCount);
  }
  c.bounds = IntersectRects(Reach(c, vertices), c.clip);
  // Returns before anything is appended, so a dropped command leaves no stray vertices behind.
  if (Area(c.bounds) == 0) return;
  // Only an unturned picture or shape covers its whole box.
  if (c.kind == PaintCommand::Kind::CopyEx || c.kind == PaintCommand::Kind::Geometry) {
    c.opaque = false;
    c.cover = {};
  }
  // Bounds are already clipped here, so the cover can never claim pixels outside the clip.
  c.cover = c.opaque ? c.bounds : IntersectRects(c.cover, c.bounds);
  // A field that changes the drawn pixels must go into this hash, or ChangedRegions will miss its
  // change. The texture pointer is left out because content stands for it, and firstVertex and
  // firstIndex because the same triangles may sit elsewhere in the next frame's arrays.
  uint64_t h = HashOf(c.kind, 1469598103934665603ull);
  h = HashOf(c.content, h);
  if (c.hasSrc) h = HashOf(c.src, h);
  h = HashOf(c.dst, h);
  h = HashOf(c.angle, h);
  h = HashOf(c.flip, h);
  h = HashOf(c.color, h);
  h = HashOf(c.opaque, h);
  h = HashOf(c.clip, h);
  if (c.kind == PaintCommand::Kind::Geometry) {
    h = HashBytes(vertices, sizeof(SDL_Vertex) * vertexCount, h);
    h = HashBytes(indices, sizeof(int) * indexCount, h);
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    indices_.insert(indices_.end(), indices, indices + indexCount);
  }
  c.hash = h;
  commands_.push_back(c);
}

// Walks from the last command to the first, so covers holds only what is painted later. A command
// goes only when one single cover contains its bounds; two covers that hide it together don't
// count.
int PaintList::CullOccluded() {
  std::vector<SDL_Rect> covers;  // the opaque parts of the commands after the one looked at
  std::vector<bool> keep(commands_.size(), true);
  int dropped = 0;
  for (size_t i = commands_.size(); i-- > 0;) {
    const PaintCommand& c = commands_[i];
    for (const SDL_Rect& cover : covers) {
      if (Contains(cover, c.bounds)) {
        keep[i] = false;
        ++dropped;
        break;
      }
    }
    // A dropped command adds no cover: its own lies within its bounds, and so within the cover
    // that hid it.
    if (keep[i] && Area(c.cover) > 0) covers.push_back(c.cover);
  }
  if (dropped == 0) return 0;
  // Kept triangles stay where they are in the vertex arrays: only the commands move.
  size_t out = 0;
  for (size_t i = 0; i < commands_.size(); ++i)
    if (keep[i]) commands_[out++] = commands_[i];
  commands_.resize(out);
  return dropped;
}

// Looks at the commands still listed, so after culling a hidden moving one no longer counts.
bool PaintList::moving() const {
  return std::any_of(commands_.begin(), commands_.end(), [](const PaintCommand& c) { return c.moving; });
}

std::vector<SDL_Rect> ChangedRegions(const PaintList& before, const PaintList& after, const SDL_Rect& screen) {
  std::vector<SDL_Rect> changed;
  // The commands only one side draws are changes; the rest must keep their order.
  auto common = [&changed](const PaintList& from, const PaintList& other) {
    // Counts rather than a set, so duplicates pair off one by one: with a hash twice in from and
    // once in other, the first is kept and the second is reported as changed.
    std::unordered_map<uint64_t, int> counts;
    for (const PaintCommand& c : other.commands()) ++counts[c.hash];
    std::vector<uint64_t> kept;
    for (const PaintCommand& c : from.commands()) {
      auto it = counts.find(c.hash);
      if (it != counts.end() && it->second > 0) {
        --it->second;
        kept.push_back(c.hash);
      } else {
        changed.push_back(c.bounds);
      }
    }
    return kept;
  };
  // A command that moved has a different hash on each side, so both its old and its new bounds are
  // reported and the old place is repainted too.
  std::vector<uint64_t> keptBefore = common(before, after);  // the removed first, then the added
  std::vector<uint64_t> keptAfter = common(after, before);
  // Both lists hold the same hashes equally often, so they can differ only in order, as A, B
  // against B, A. Order decides what lies on top, and the bounds collected so far don't show that.
  if (keptBefore != keptAfter) return {screen};
  return changed;
}

std::vector<SDL_Rect> MergeRegions(const std::vector<SDL_Rect>& rects, const SDL_Rect& screen, int maxRects) {
  std::vector<SDL_Rect> out;
  for (const SDL_Rect& r : rects) {
    SDL_Rect c = IntersectRects(r, screen);
    if (Area(c) > 0) out.push_back(c);
  }
  // Beyond a few dozen the pairwise joining costs more than repainting their joint box.
  if (out.size() > 48) {
    SDL_Rect all = out[0];
    for (const SDL_Rect& r : out) all = Union(all, r);
    out = {all};
  }
  // Join what overlaps, touches or wastes little in a joint box, until nothing more joins.
  for (bool joined = true; joined;) {
    // The search starts over after each join, because the grown box may now reach one that was
    // passed before. Each join removes a rectangle, so the loop ends.
    joined = false;
    for (size_t i = 0; i < out.size() && !joined; ++i) {
      for (size_t j = i + 1; j < out.size(); ++j) {
        SDL_Rect u = Union(out[i], out[j]);
        // Joins when the joint box is at most 1.25 times the two areas together. Two 10 x 10 boxes
        // at x = 0 and x = 12 give 220 against 200 and join; at x = 16 it is 260, and they stay
        // apart.
        if (Touch(out[i], out[j]) || Area(u) * 4 <= (Area(out[i]) + Area(out[j])) * 5) {
          out[i] = u;
          out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
          break;
        }
      }
    }
  }
  // A maxRects of 0 or less works as 1, so at least two rectangles remain in here and the starting
  // pair 0, 1 is valid.
  while (static_cast<int>(out.size()) > std::max(1, maxRects)) {
    size_t bi = 0, bj = 1;
    int64_t best = INT64_MAX;
    for (size_t i = 0; i < out.size(); ++i) {
      for (size_t j = i + 1; j < out.size(); ++j) {
        int64_t waste = Area(Union(out[i], out[j])) - Area(out[i]) - Area(out[j]);
        if (waste < best) best = waste, bi = i, bj = j;
      }
    }
    out[bi] = Union(out[bi], out[bj]);
    // bj is larger than bi, so erasing it doesn't shift the joined box.
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(bj));
  }
  int64_t total = 0;
  for (const SDL_Rect& r : out) total += Area(r);
  // From three quarters of the screen on, the whole screen is repainted: for 540 x 960 that is
  // 388800 pixels.
  if (total * 4 >= Area(screen) * 3) return {screen};
  return out;
}

namespace {

// The value of attribute `name` in a tag's text, if it has one.
std::optional<std::string_view> Attr(std::string_view tag, std::string_view name) {
  for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    // The name must follow white space, so a search for "x" doesn't stop at rx="4".
    if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
    size_t eq = at + name.size();
    while (eq < tag.size() && std::isspace(static_cast<unsigned char>(tag[eq]))) ++eq;
    // Passes over longer names that begin the same way: "fill" must not match fill-opacity.
    if (eq >= tag.size() || tag[eq] != '=') continue;
    size_t q = eq + 1;
    while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q]))) ++q;
    if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) continue;
    size_t end = tag.find(tag[q], q + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return tag.substr(q + 1, end - q - 1);
  }
  return std::nullopt;
}

// Reads the leading number and ignores what follows, so "12px" gives 12 and "abc" nothing. The
// copy is needed because strtod wants a terminated string, which a view doesn't promise.
std::optional<double> Number(std::string_view text) {
  std::string s(text);
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str()) return std::nullopt;
  return v;
}

// The text of the tag that starts at `at` ('<'), up to its '>'.
std::string_view TagAt(std::string_view doc, size_t at) {
  size_t end = doc.find('>', at);
  return end == std::string_view::npos ? std::string_view{} : doc.substr(at, end - at + 1);
}

// In doubt the answer is false: a wrong true would let CullOccluded drop something visible.
bool OpaqueColour(std::string_view fill, std::string_view doc) {
  if (fill.empty() || fill == "none" || fill == "transparent" || fill == "currentColor") return false;
  // Only #rgb and #rrggbb pass; the forms with 5 or 9 characters carry an alpha.
  if (fill[0] == '#') return fill.size() == 4 || fill.size() == 7;
  if (fill.starts_with("rgba") || fill.starts_with("hsla")) return false;
  if (fill.starts_with("url(#") && fill.back() == ')') {
    // Cuts the id out of the reference: "url(#bg)" has 8 characters, and the 2 from position 5 are
    // "bg".
    std::string id = "id=\"" + std::string(fill.substr(5, fill.size() - 6)) + "\"";
    size_t at = doc.find(id);
    if (at == std::string_view::npos) return false;
    size_t open = doc.rfind('<', at);
    std::string_view tag = TagAt(doc, open);
    bool linear = tag.starts_with("<linearGradient"), radial = tag.starts_with("<radialGradient");
    // With an href the stops may come from another gradient, which isn't followed.
    if ((!linear && !radial) || tag.find("href") != std::string_view::npos) return false;
    size_t close = doc.find(linear ? "</linearGradient>" : "</radialGradient>", open);
    if (close == std::string_view::npos) return false;
    std::string_view body = doc.substr(open, close - open);
    bool anyStop = false;
    for (size_t s = body.find("<stop"); s != std::string_view::npos; s = body.find("<stop", s + 1)) {
      std::string_view stop = TagAt(body, s);
      anyStop = true;
      // An opacity that can't be read counts as 0, so as see-through.
      if (auto o = Attr(stop, "stop-opacity"); o && Number(*o).value_or(0) < 1) return false;
      if (auto c = Attr(stop, "stop-color"); c && !OpaqueColour(*c, doc)) return false;
      if (Attr(stop, "style")) return false;
    }
    // A gradient without stops paints nothing.
    return anyStop;
  }
  return std::all_of(fill.begin(), fill.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); }) ||
         fill.starts_with("rgb(");
}

}  // namespace

OpaqueArea SvgOpaqueArea(std::string_view svg) {
  if (svg.find("<style") != std::string_view::npos) return {};  // a style sheet can change anything
  size_t rootAt = svg.find("<svg");
  if (rootAt == std::string_view::npos) return {};
  std::string_view root = TagAt(svg, rootAt);
  if (root.empty() || root.find("opacity") != std::string_view::npos || Attr(root, "style")) return {};
  // The raster stretches the view box over its pixels; without one the picture keeps its
  // own size and the rest of the raster is empty.
  auto vb = Attr(root, "viewBox");
  if (!vb) return {};
  double minX = 0, minY = 0, width = 0, height = 0;
  std::string box(*vb);
  for (char& ch : box)
    if (ch == ',') ch = ' ';
  // All four numbers are needed, and a positive size, since the fractions below divide by it.
  if (std::sscanf(box.c_str(), "%lf %lf %lf %lf", &minX, &minY, &width, &height) != 4 || width <= 0 || height <= 0)
    return {};
  // Painting over a pixel never makes it less opaque, so any solid rectangle drawn straight
  // on the root (not in a group, which may fade or move it) is opaque inside whatever else
  // is drawn before or after it. The largest such rectangle is the picture's opaque area.
  OpaqueArea best;
  double bestArea = 0;
  // The number of open elements: 1 is directly inside the root, and the root's closing tag brings
  // it to 0 and ends the scan.
  int depth = 1;
  for (size_t at = rootAt + root.size(); depth > 0;) {
    at = svg.find('<', at);
    if (at == std::string_view::npos) break;
    std::string_view rest = svg.substr(at);
    // Comments, CDATA and processing instructions may contain '<' that opens no tag, so they are
    // jumped over whole. Without an end mark the position goes to the end of the text, and the
    // next search stops the loop.
    auto skipPast = [&](std::string_view end) {
      size_t e = svg.find(end, at);
      at = e == std::string_view::npos ? svg.size() : e + end.size();
    };
    if (rest.starts_with("<!--")) {
      skipPast("-->");
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      skipPast("]]>");
      continue;
    }
    if (rest.starts_with("<?")) {
      skipPast("?>");
      continue;
    }
    std::string_view tag = TagAt(svg, at);
    if (tag.empty()) break;
    at += tag.size();
    if (rest.starts_with("</")) {
      --depth;
      continue;
    }
    bool selfClosing = tag.ends_with("/>");
    // The white space check keeps out other element names that merely begin with "rect".
    if (depth == 1 && tag.starts_with("<rect") && tag.size() > 5 && std::isspace(static_cast<unsigned char>(tag[5]))) {
      bool plain = true;
      // Searched for anywhere in the tag, so "opacity" also catches fill-opacity. A harmless
      // match, say in an id, only loses a candidate.
      for (std::string_view bad : {"opacity", "clip-path", "mask", "filter", "transform", "style"})
        plain = plain && tag.find(bad) == std::string_view::npos;
      auto fill = Attr(tag, "fill");
      if (plain && (!fill || OpaqueColour(*fill, svg))) {  // no fill: black
        // A missing attribute gives the default, an unreadable one gives nothing and rules the
        // rectangle out, and a percentage is taken of the view box side: "50%" of 200 is 100.
        auto length = [](std::optional<std::string_view> v, double whole, double absent) -> std::optional<double> {
          if (!v) return absent;
          if (v->ends_with("%")) {
            auto n = Number(v->substr(0, v->size() - 1));
            if (!n) return std::nullopt;
            return *n / 100 * whole;
          }
          return Number(*v);
        };
        auto x = length(Attr(tag, "x"), width, 0), y = length(Attr(tag, "y"), height, 0);
        auto w = length(Attr(tag, "width"), width, 0), h = length(Attr(tag, "height"), height, 0);
        // -1 marks a missing radius, which differs from a given 0.
        auto rxv = length(Attr(tag, "rx"), width, -1), ryv = length(Attr(tag, "ry"), height, -1);
        if (x && y && w && h && rxv && ryv && *w > 0 && *h > 0) {
          // A missing radius takes the other's value: ry = 8 alone gives 8 for both, and with
          // neither both are 0.
          double rx = *rxv >= 0 ? *rxv : std::max(0.0, *ryv), ry = *ryv >= 0 ? *ryv : rx;
          rx = std::min(rx, *w / 2), ry = std::min(ry, *h / 2);
          // Inside a rounded rectangle: the rectangle through the corner arcs' midpoints.
          double dx = 0.3 * rx, dy = 0.3 * ry;
          // An arc's midpoint lies about 0.293 of the radius in from each side, so 0.3 stays just
          // inside. With view box 0 0 100 100, x = 10, width = 80 and rx = 10, dx is 3 and the
          // fractions are 0.13 and 0.87. Clamping cuts off what lies outside the view box.
          double x0 = std::max(0.0, (*x + dx - minX) / width), x1 = std::min(1.0, (*x + *w - dx - minX) / width);
          double y0 = std::max(0.0, (*y + dy - minY) / height), y1 = std::min(1.0, (*y + *h - dy - minY) / height);
          double area = (x1 - x0) * (y1 - y0);
          // Both sides are checked as well as the area, because two negative spans would multiply
          // to a positive one.
          if (x1 > x0 && y1 > y0 && area > bestArea) {
            bestArea = area;
            best = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1)};
          }
        }
      }
    }
    if (!selfClosing) ++depth;
  }
  return best;
}

}  // namespace dg
