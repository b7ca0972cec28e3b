#pragma once
// Pictures as textures: SVG art rasterised at the size it is drawn (one raster per file
// and pixel size, least recently used released past a budget), other image files decoded
// once, and the white masks of rounded shapes that solid images are tinted from.
#include <SDL.h>

#include <list>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

namespace dg {

struct Raster {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
};

class ArtCache {
 public:
  ArtCache(SDL_Renderer* renderer, std::string assetsRoot);
  ~ArtCache();
  ArtCache(const ArtCache&) = delete;
  ArtCache& operator=(const ArtCache&) = delete;

  // The picture at `path` ("Art/star.svg") for drawing at width x height pixels. An SVG
  // is rasterised at exactly that size, unless `nearestIsFine` and a raster of another size
  // exists (the caller scales that one while a size animates). nullptr when the file is
  // missing or unreadable (logged once per path).
  const Raster* Get(const std::string& path, int width, int height, bool nearestIsFine);
  // Width / height of the picture as drawn by its author (0 when unknown).
  float Aspect(const std::string& path);
  // A white mask of a rectangle with corners of `radius` pixels, anti-aliased.
  const Raster* RoundedMask(int width, int height, int radius);
  // A small opaque white texture, for solid shapes drawn as geometry.
  SDL_Texture* White();

  int rasterisedCount() const { return rasterised_; }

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
  Source& SourceFor(const std::string& path);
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
};

// The root <svg> tag of `svg` rewritten to draw at exactly width x height, stretched
// (preserveAspectRatio="none"); the text unchanged when it has no such tag.
std::string SvgAtSize(const std::string& svg, int width, int height);
// Width / height from the root tag's viewBox (else its width and height); 0 when absent.
float SvgAspect(const std::string& svg);

}  // namespace dg
