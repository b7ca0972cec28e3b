#pragma once
// Pictures as textures: SVG art rasterised at the size it is drawn (one raster per file
// and pixel size, least recently used released past a budget), other image files decoded
// once, and the white masks of rounded shapes that solid images are tinted from.
//
// Rasterising an SVG takes milliseconds, too long for a frame. So a scene's art is
// rasterised when the scene loads, hidden panels included, at the sizes it is laid out at;
// and in the window a picture wanted at a size not yet made is drawn from its nearest
// raster while a worker thread makes the exact one, which a later frame takes in. A
// picture with no raster at all yet (one of a panel made from a template) is drawn from a
// quarter-size stand-in, made at once, meanwhile.
#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/engine/frame/viewport.h"
#include "platform/engine/paint/paint_sources.h"

namespace dg {

class GameObject;
class World;
struct Matrix;
struct Rect;

class ArtCache : public ArtSource {
 public:
  ArtCache(SDL_Renderer* renderer, std::string assetsRoot);
  ~ArtCache() override;
  ArtCache(const ArtCache&) = delete;
  ArtCache& operator=(const ArtCache&) = delete;

  // The picture at `path` ("Art/star.svg") for drawing at width x height pixels. An SVG
  // is rasterised at exactly that size, unless `nearestIsFine` and a raster of another size
  // exists (the caller scales that one while a size animates). nullptr when the file is
  // missing or unreadable (logged once per path).
  const Raster* Get(const std::string& path, int width, int height, bool nearestIsFine) override;
  // Width / height of the picture as drawn by its author (0 when unknown).
  float Aspect(const std::string& path) override;
  // A white mask of a rectangle with corners of `radius` pixels, anti-aliased.
  const Raster* RoundedMask(int width, int height, int radius) override;
  // A small opaque white texture, for solid shapes drawn as geometry.
  void* White() override;

  // Before each frame is painted: takes in what the worker has finished; after a scene
  // load rasterises every picture of the scene, shown or hidden, at its laid-out size. `deferred` (the window): from now on a picture wanted at a size
  // not yet rasterised is drawn from its nearest raster meanwhile and made on the worker;
  // otherwise (screenshots) it is rasterised at once, as it is the first time a picture
  // is wanted at all.
  void BeginFrame(World& world, const Viewport& viewport, bool deferred);
  // Blocks until the worker has made everything asked of it; the next BeginFrame takes the
  // rasters in. For tests and benchmarks.
  void WaitForWorker();

  // True while sizes asked of the worker have not been taken in yet.
  bool waiting() const { return !queued_.empty(); }
  // SVG rasters made at full size while a frame was painted (what a frame in the window
  // never does).
  int rasterisedCount() const override { return rasterised_; }
  // Quarter-size stand-ins made while a frame was painted, for pictures never drawn before.
  int standInCount() const { return standIns_; }
  // SVG rasters made ahead: at scene loads and on the worker.
  int preparedCount() const { return prepared_; }

 private:
  struct Source {
    bool loaded = false, missing = false, svg = false;
    std::string bytes;
    float aspect = 0;
    Raster natural;  // non-SVG files: decoded once
  };
  using Key = std::tuple<std::string, int, int>;
  struct Entry {
    Raster raster;
    std::list<Key>::iterator lru;
    size_t bytes = 0;
  };
  struct Job {
    Key key;
    std::string svg;                 // already sized
    SDL_Surface* surface = nullptr;  // the result (null: not drawable)
  };
  Source& SourceFor(const std::string& path);
  // The SVG at `path` rasterised at the key's size and kept, or null (logged).
  const Raster* Rasterise(Source& s, const Key& key);
  const Raster* Nearest(const std::string& path, int width, int height);
  void Queue(const Key& key, const Source& s);
  void TakeFinished();
  void WorkerLoop();
  void PrepareObject(GameObject& o, const Matrix& parent, const Rect& parentRect);
  const Raster* Insert(const Key& key, SDL_Surface* surface);
  void Touch(Entry& e);
  // The raster kept under `key`, marked as just used; nullptr when there is none.
  const Raster* Cached(const Key& key);
  void Trim();

  SDL_Renderer* renderer_;
  std::string root_;
  std::unordered_map<std::string, Source> sources_;
  std::map<Key, Entry> rasters_;
  std::list<Key> lru_;  // most recent first
  size_t bytes_ = 0;
  SDL_Texture* white_ = nullptr;
  int rasterised_ = 0;
  int prepared_ = 0;
  int standIns_ = 0;
  bool deferred_ = false;
  uint64_t preparedLoads_ = 0;  // the world's scene loads when its art was last prepared
  Viewport prepareViewport_;

  // The worker: jobs in, rasters out; `queued_` (main thread only) holds the keys asked
  // for and not yet taken in, so a size is asked for once.
  std::set<Key> queued_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  std::vector<Job> finished_;
  int busy_ = 0;
  bool stopping_ = false;
  std::thread worker_;
};

// The root <svg> tag of `svg` rewritten to draw at exactly width x height, stretched
// (preserveAspectRatio="none"); the text unchanged when it has no such tag.
std::string SvgAtSize(const std::string& svg, int width, int height);
// Width / height from the root tag's viewBox (else its width and height); 0 when absent.
float SvgAspect(const std::string& svg);

}  // namespace dg
