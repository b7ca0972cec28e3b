/*
 * Turns art files into textures and keeps them for drawing. Bitmaps are decoded once at their
 * natural size, while SVGs are rasterised per pixel size into rasters_, with lru_ and bytes_
 * keeping that store within a budget. BeginFrame collects what the worker finished and, after a
 * scene load, prepares the sizes its images will need; Get then serves the frame. The worker only
 * turns SVG text into surfaces, and textures are made on the calling thread. The two sides meet in
 * jobs_, finished_, busy_ and stopping_, all under mutex_.
 */
#include "platform/drivers/sdl/art_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/engine/ui/image.h"

namespace dg {
namespace {

constexpr size_t kBudgetBytes = 48u << 20;  // rasters kept beyond this are released, oldest first
constexpr int kMaxSide = 4096;

struct Attribute {
  std::string name, value;
};

// The root <svg> tag: where it starts and ends, and its attributes.
bool ParseRootTag(const std::string& svg, size_t& begin, size_t& end, std::vector<Attribute>& attrs) {
  size_t at = 0;
  while ((at = svg.find("<svg", at)) != std::string::npos) {
    char next = at + 4 < svg.size() ? svg[at + 4] : '\0';
    // The next character must end the name, so a longer tag name that merely starts with "<svg" is
    // passed over.
    if (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '>') break;
    at += 4;
  }
  if (at == std::string::npos) return false;
  begin = at;
  size_t i = at + 4;
  auto space = [&](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (i < svg.size()) {
    while (i < svg.size() && space(svg[i])) ++i;
    if (i >= svg.size()) return false;
    if (svg[i] == '>' || svg[i] == '/') break;
    size_t nameStart = i;
    while (i < svg.size() && svg[i] != '=' && !space(svg[i]) && svg[i] != '>') ++i;
    std::string name = svg.substr(nameStart, i - nameStart);
    while (i < svg.size() && space(svg[i])) ++i;
    if (i >= svg.size() || svg[i] != '=') return false;
    ++i;
    while (i < svg.size() && space(svg[i])) ++i;
    if (i >= svg.size() || (svg[i] != '"' && svg[i] != '\'')) return false;
    char quote = svg[i++];
    // Jumping to the matching quote keeps a '>' or '/' inside a value from ending the tag.
    size_t valueEnd = svg.find(quote, i);
    if (valueEnd == std::string::npos) return false;
    attrs.push_back({name, svg.substr(i, valueEnd - i)});
    i = valueEnd + 1;
  }
  end = svg.find('>', i);
  return end != std::string::npos;
}

// Names match exactly, case included. The pointer leads into attrs and is valid only while that
// vector is unchanged.
const Attribute* FindAttr(const std::vector<Attribute>& attrs, const char* name) {
  for (auto& a : attrs)
    if (a.name == name) return &a;
  return nullptr;
}

}  // namespace

// Rewrites the root tag so the drawing fills exactly width x height, stretched if the proportions
// differ. Text whose root tag cannot be read comes back unchanged.
std::string SvgAtSize(const std::string& svg, int width, int height) {
  size_t begin = 0, end = 0;
  std::vector<Attribute> attrs;
  if (!ParseRootTag(svg, begin, end, attrs)) return svg;
  std::string tag = "<svg";
  for (auto& a : attrs)
    if (a.name != "width" && a.name != "height" && a.name != "preserveAspectRatio")
      tag += " " + a.name + "=\"" + a.value + "\"";
  // Without a viewBox the old width and height are the only record of the drawing's own extent.
  // They become the viewBox, so the content scales instead of staying at its old size: "24px" by
  // "24px" gives "0 0 24.000000 24.000000", as atof stops at the unit.
  if (!FindAttr(attrs, "viewBox")) {
    const Attribute* w = FindAttr(attrs, "width");
    const Attribute* h = FindAttr(attrs, "height");
    if (w && h)
      tag += " viewBox=\"0 0 " + std::to_string(std::atof(w->value.c_str())) + " " +
             std::to_string(std::atof(h->value.c_str())) + "\"";
  }
  tag +=
      " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" preserveAspectRatio=\"none\"";
  bool selfClosing = end > 0 && svg[end - 1] == '/';
  tag += selfClosing ? "/>" : ">";
  return svg.substr(0, begin) + tag + svg.substr(end + 1);
}

// Width divided by height, or 0 when unknown. The viewBox goes first: "0,0,200,100" gives 2. The
// width and height attributes serve only when it is absent or unusable.
float SvgAspect(const std::string& svg) {
  size_t begin = 0, end = 0;
  std::vector<Attribute> attrs;
  if (!ParseRootTag(svg, begin, end, attrs)) return 0;
  if (const Attribute* vb = FindAttr(attrs, "viewBox")) {
    std::string v = vb->value;
    std::replace(v.begin(), v.end(), ',', ' ');
    std::istringstream in(v);
    float x = 0, y = 0, w = 0, h = 0;
    if (in >> x >> y >> w >> h && w > 0 && h > 0) return w / h;
  }
  const Attribute* w = FindAttr(attrs, "width");
  const Attribute* h = FindAttr(attrs, "height");
  if (w && h) {
    float fw = static_cast<float>(std::atof(w->value.c_str())), fh = static_cast<float>(std::atof(h->value.c_str()));
    if (fw > 0 && fh > 0) return fw / fh;
  }
  return 0;
}

ArtCache::ArtCache(SDL_Renderer* renderer, std::string assetsRoot)
    : renderer_(renderer), root_(std::move(assetsRoot)) {}

// The worker is joined before anything is freed, so a job in its hands has reached finished_ and
// its surface is released here. Jobs still waiting are dropped. The renderer must still exist,
// because the textures belong to it.
ArtCache::~ArtCache() {
  if (worker_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      // Set under the lock so the worker cannot check the flag, miss the notification and sleep
      // on.
      stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }
  for (Job& j : finished_)
    if (j.surface) SDL_FreeSurface(j.surface);
  for (auto& [key, e] : rasters_) SDL_DestroyTexture(static_cast<SDL_Texture*>(e.raster.texture));
  for (auto& [path, s] : sources_)
    if (s.natural.texture) SDL_DestroyTexture(static_cast<SDL_Texture*>(s.natural.texture));
  if (white_) SDL_DestroyTexture(white_);
}

ArtCache::Source& ArtCache::SourceFor(const std::string& path) {
  Source& s = sources_[path];
  if (s.loaded) return s;
  // Set before the file is read, so a missing or broken file is tried and logged once, not on
  // every frame.
  s.loaded = true;
  std::string file = root_ + "/" + path;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    s.missing = true;
    log::Error("art \"" + path + "\" not found (" + file + "); drawing a plain shape instead");
    return s;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  s.bytes = buf.str();
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  s.svg = lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".svg") == 0;
  if (s.svg) {
    s.aspect = SvgAspect(s.bytes);
    // An SVG keeps its bytes, because each new size is rasterised from them; a bitmap drops them
    // once decoded.
    return s;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(s.bytes.data(), static_cast<int>(s.bytes.size()));
  // The 1 makes SDL_image close rw, on failure too.
  SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!surface) {
    s.missing = true;
    log::Error("art \"" + path + "\" cannot be decoded: " + IMG_GetError());
    return s;
  }
  // Natural textures stay outside rasters_, so they do not count towards the budget and live until
  // the destructor.
  s.natural.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  s.natural.width = surface->w;
  s.natural.height = surface->h;
  s.aspect = surface->h > 0 ? static_cast<float>(surface->w) / static_cast<float>(surface->h) : 0;
  if (s.natural.texture) SDL_SetTextureBlendMode(static_cast<SDL_Texture*>(s.natural.texture), SDL_BLENDMODE_BLEND);
  SDL_FreeSurface(surface);
  s.bytes.clear();
  return s;
}

float ArtCache::Aspect(const std::string& path) { return SourceFor(path).aspect; }

// Moves the entry to the front of lru_, the recently used end. Splicing keeps the list iterator
// stored in the entry valid.
void ArtCache::Touch(Entry& e) { lru_.splice(lru_.begin(), lru_, e.lru); }

const Raster* ArtCache::Cached(const Key& key) {
  auto it = rasters_.find(key);
  if (it == rasters_.end()) return nullptr;
  Touch(it->second);
  return &it->second.raster;
}

// The key must not be in rasters_ yet: a second insert would lose the old texture and leave two
// list nodes for one key. The surface stays the caller's to free.
const Raster* ArtCache::Insert(const Key& key, SDL_Surface* surface) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  lru_.push_front(key);
  Entry& e = rasters_[key];
  e.raster = {texture, surface->w, surface->h};
  e.lru = lru_.begin();
  // Counted at 4 bytes per pixel, so 1024 x 1024 adds 4 MB.
  e.bytes = static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h) * 4;
  bytes_ += e.bytes;
  Trim();
  return &rasters_[key].raster;
}

void ArtCache::Trim() {
  // The newest raster is kept even when it is over budget alone: 4096 x 4096 takes 64 MB against
  // 48. Insert relies on this when it returns the entry after trimming. Eviction destroys the
  // texture, so a Raster pointer from an earlier call may not outlive a later insert.
  while (bytes_ > kBudgetBytes && lru_.size() > 1) {
    Key oldest = lru_.back();
    lru_.pop_back();
    auto it = rasters_.find(oldest);
    bytes_ -= it->second.bytes;
    SDL_DestroyTexture(static_cast<SDL_Texture*>(it->second.raster.texture));
    rasters_.erase(it);
  }
}

const Raster* ArtCache::Nearest(const std::string& path, int width, int height) {
  Entry* best = nullptr;
  double bestScore = 0;
  // Keys sort by path first, so all sizes of one picture are adjacent, starting at or after {path,
  // 0, 0}.
  for (auto it = rasters_.lower_bound(Key{path, 0, 0}); it != rasters_.end() && std::get<0>(it->first) == path; ++it) {
    // Logarithms make half and double equally far. For a wanted 100 x 100, both 50 x 50 and 200 x
    // 200 score about 1.39, and 150 x 150 wins with about 0.81. Sizes are clamped to at least 1
    // before they get here, so there is no division by zero.
    double score = std::abs(std::log(static_cast<double>(it->second.raster.width) / width)) +
                   std::abs(std::log(static_cast<double>(it->second.raster.height) / height));
    if (!best || score < bestScore) best = &it->second, bestScore = score;
  }
  if (!best) return nullptr;
  Touch(*best);
  return &best->raster;
}

const Raster* ArtCache::Rasterise(Source& s, const Key& key) {
  const auto& [path, width, height] = key;
  std::string sized = SvgAtSize(s.bytes, width, height);
  SDL_RWops* rw = SDL_RWFromConstMem(sized.data(), static_cast<int>(sized.size()));
  SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
  // IMG_LoadSizedSVG_RW leaves the stream open, unlike the IMG_Load_RW call in SourceFor.
  if (rw) SDL_RWclose(rw);
  if (!surface) {
    // Marks the whole picture, not just this size, so Get returns null from now on without trying
    // again.
    s.missing = true;
    log::Error("art \"" + path + "\" is not a drawable SVG: " + IMG_GetError());
    return nullptr;
  }
  const Raster* r = Insert(key, surface);
  SDL_FreeSurface(surface);
  return r;
}

const Raster* ArtCache::Get(const std::string& path, int width, int height, bool nearestIsFine) {
  Source& s = SourceFor(path);
  if (s.missing) return nullptr;
  if (!s.svg) return s.natural.texture ? &s.natural : nullptr;
  width = std::clamp(width, 1, kMaxSide);
  height = std::clamp(height, 1, kMaxSide);
  Key key{path, width, height};
  if (const Raster* hit = Cached(key)) return hit;
  if (nearestIsFine || deferred_) {
    if (const Raster* near = Nearest(path, width, height)) {
      // A size that is still changing is not worth making; a settled one is made aside.
      if (deferred_ && !nearestIsFine) Queue(key, s);
      return near;
    }
  }
  if (deferred_) {
    // Drawn for the first time and in no loaded scene (a panel made from a template): a
    // stand-in at a quarter of the size now, a tenth of the work, the exact size on the worker.
    ++standIns_;
    log::Debug("art: \"" + path + "\" first drawn at " + std::to_string(width) + " x " + std::to_string(height) +
               "; a quarter-size stand-in meanwhile");
    const Raster* standIn = Rasterise(s, Key{path, std::max(1, width / 4), std::max(1, height / 4)});
    if (standIn) Queue(key, s);
    return standIn;
  }
  ++rasterised_;
  return Rasterise(s, key);
}

void ArtCache::Queue(const Key& key, const Source& s) {
  // queued_ holds a key until TakeFinished removes it, so asking on every frame queues one job. It
  // needs no lock because the worker does not touch it.
  if (!queued_.insert(key).second) return;
  {
    std::lock_guard lock(mutex_);
    // The job carries its own copy of the SVG text, so the worker does not read sources_.
    jobs_.push_back({key, SvgAtSize(s.bytes, std::get<1>(key), std::get<2>(key)), nullptr});
  }
  if (!worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
  wake_.notify_one();
}

void ArtCache::WorkerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Raised under the same lock that removed the job, so WaitForWorker cannot mistake a job in
    // progress for an idle worker.
    ++busy_;
    lock.unlock();
    // Decoding and rasterising touch no renderer state; only the texture (made on the main
    // thread from the finished surface) does.
    SDL_RWops* rw = SDL_RWFromConstMem(job.svg.data(), static_cast<int>(job.svg.size()));
    job.surface = rw ? IMG_LoadSizedSVG_RW(rw, std::get<1>(job.key), std::get<2>(job.key)) : nullptr;
    if (rw) SDL_RWclose(rw);
    job.svg.clear();
    lock.lock();
    // Failures are handed over too, with a null surface, so that TakeFinished can clear the key
    // and log them.
    finished_.push_back(std::move(job));
    --busy_;
    if (jobs_.empty() && busy_ == 0) idle_.notify_all();
  }
}

// Afterwards the results are still only surfaces; the next BeginFrame makes them textures. With no
// job ever queued it returns at once.
void ArtCache::WaitForWorker() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return jobs_.empty() && busy_ == 0; });
}

void ArtCache::TakeFinished() {
  std::vector<Job> done;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so the worker is not held up while textures are made.
    done.swap(finished_);
  }
  for (Job& j : done) {
    queued_.erase(j.key);
    if (!j.surface) {
      sources_[std::get<0>(j.key)].missing = true;  // as a failure in a frame does: not asked again
      log::Error("art \"" + std::get<0>(j.key) + "\" is not a drawable SVG at " + std::to_string(std::get<1>(j.key)) +
                 " x " + std::to_string(std::get<2>(j.key)));
      continue;
    }
    // The same size may have been made directly since it was queued, by scene preparation for
    // instance; Insert must not see a key twice.
    if (!rasters_.count(j.key)) {
      ++prepared_;
      Insert(j.key, j.surface);
    }
    SDL_FreeSurface(j.surface);
  }
}

void ArtCache::BeginFrame(World& world, const Viewport& viewport, bool deferred) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // The page runs without threads: there is no worker, so every raster is made at once.
  deferred = false;
#endif
  deferred_ = deferred;
  // Runs before the preparation below, so sizes the worker has finished are found in the cache and
  // not rasterised again.
  TakeFinished();
  // Preparation runs once per scene load; the other frames stop here.
  if (world.sceneLoads() == preparedLoads_) return;
  preparedLoads_ = world.sceneLoads();
  prepareViewport_ = viewport;
  const Rect canvas = RectTransform::CanvasRect(world.CanvasSize());
  int before = prepared_;
  for (auto& root : world.roots()) PrepareObject(*root, Matrix{}, canvas);
  log::Debug("art: " + std::to_string(prepared_ - before) + " pictures rasterised ahead for scene " +
             std::to_string(world.currentScene()) + "; " + std::to_string(bytes_ >> 20) + " MB of rasters kept");
}

void ArtCache::PrepareObject(GameObject& o, const Matrix& parent, const Rect& parentRect) {
  if (o.destroyed()) return;
  // The placement as laid out, without what moves on its own (a press, a skeleton's sway):
  // that is the size a picture settles at.
  Matrix m = parent * o.transform().LocalMatrixIn(parentRect);
  Rect rect = o.transform().RectIn(parentRect);
  Vec3 ax = m.ApplyVector({1, 0, 0}), ay = m.ApplyVector({0, 1, 0});
  // The lengths of the transformed unit axes give the scale without the rotation. An object scale
  // of 2 and a viewport scale of 1.5 give 3 pixels per unit, so a width of 100 needs 300 pixels.
  float psx = std::hypot(ax.x, ax.y) * prepareViewport_.scale, psy = std::hypot(ay.x, ay.y) * prepareViewport_.scale;
  for (auto& c : o.components()) {
    auto* image = dynamic_cast<Image*>(c.get());
    if (!image || !c->enabled() || image->sprite.empty()) continue;
    Source& s = SourceFor(image->sprite);
    if (s.missing || !s.svg) continue;
    float w = rect.width, h = rect.height;
    if (image->preserveAspect && s.aspect > 0 && h > 0) {
      // Shrinks the longer side to fit: a square picture in a 200 x 100 rectangle is made at 100 x
      // 100.
      if (w / h > s.aspect) w = h * s.aspect;
      else h = w / s.aspect;
    }
    int pw = static_cast<int>(std::lround(w * psx)), ph = static_cast<int>(std::lround(h * psy));
    if (pw <= 0 || ph <= 0) continue;
    // Clamped as in Get, since a key that differs by one pixel would miss the prepared raster.
    Key key{image->sprite, std::clamp(pw, 1, kMaxSide), std::clamp(ph, 1, kMaxSide)};
    if (Cached(key)) continue;
    if (Rasterise(s, key)) ++prepared_;
  }
  for (int i = 0; i < o.childCount(); ++i) PrepareObject(*o.child(i), m, rect);
}

// Makes a white rectangle whose alpha rounds the corners. It shares the raster store and its
// budget with the pictures, under a "#rounded/" key that includes the radius.
const Raster* ArtCache::RoundedMask(int width, int height, int radius) {
  width = std::clamp(width, 1, kMaxSide);
  height = std::clamp(height, 1, kMaxSide);
  // At most half the shorter side: 100 x 40 with radius 30 gets 20, which makes the short ends
  // semicircles.
  radius = std::clamp(radius, 0, std::min(width, height) / 2);
  Key key{"#rounded/" + std::to_string(radius), width, height};
  if (const Raster* hit = Cached(key)) return hit;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  const float hw = width / 2.0f, hh = height / 2.0f, r = static_cast<float>(radius);
  for (int y = 0; y < height; ++y) {
    // Steps by pitch, as a surface row may be wider than its pixels.
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < width; ++x) {
      // Signed distance from the pixel centre to the rounded outline (negative inside).
      float qx = std::abs(x + 0.5f - hw) - (hw - r), qy = std::abs(y + 0.5f - hh) - (hh - r);
      float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
      float d = outside + std::min(std::max(qx, qy), 0.0f) - r;
      // Fades across one pixel around the outline. In a 10 x 10 mask of radius 5, pixel (0, 5) has
      // d of about -0.47 and alpha 248, while the corner (0, 0) has d of about 1.36 and alpha 0.
      float a = std::clamp(0.5f - d, 0.0f, 1.0f);
      row[x] = (static_cast<Uint32>(std::lround(a * 255)) << 24) | 0x00FFFFFFu;
    }
  }
  const Raster* result = Insert(key, surface);
  SDL_FreeSurface(surface);
  return result;
}

// Made on first use and kept outside rasters_, so Trim cannot evict it. After a failure it returns
// null and the next call tries again.
void* ArtCache::White() {
  if (white_) return white_;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_FillRect(surface, nullptr, 0xFFFFFFFFu);
  white_ = SDL_CreateTextureFromSurface(renderer_, surface);
  if (white_) SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
  SDL_FreeSurface(surface);
  return white_;
}

}  // namespace dg
