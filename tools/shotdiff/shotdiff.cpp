// shotdiff: compares screenshots with reference pictures, and makes the references.
//
//   shotdiff shrink IN.png OUT.png
//       OUT is IN at half size (each pixel the mean of a 2 x 2 block): the form a
//       reference is kept in, small in the tree and still showing every widget.
//   shotdiff compare [--channel N] [--pixels N] [--ignore X,Y,W,H] REFERENCE.png SHOT.png [DIFF.png]
//       SHOT is shrunk as above when it is twice the reference's size. A pixel differs
//       when one of its channels is more than --channel (default 8) apart; the pictures
//       match when at most --pixels (default 60) pixels differ. --ignore leaves out a
//       rectangle of the reference's pixels (a clock reading that no run repeats); it may
//       be given more than once. With DIFF, a mismatch also writes a picture of the shot
//       with the differing pixels in magenta.
// Exit 0: done / the pictures match; 1: they differ (the line says how); 2: bad input.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

SDL_Surface* Load(const char* path) {
  SDL_Surface* raw = IMG_Load(path);
  if (!raw) {
    std::fprintf(stderr, "shotdiff: cannot read %s: %s\n", path, IMG_GetError());
    return nullptr;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!argb) std::fprintf(stderr, "shotdiff: cannot convert %s: %s\n", path, SDL_GetError());
  return argb;
}

Uint32 At(const SDL_Surface* s, int x, int y) {
  return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
}

void Put(SDL_Surface* s, int x, int y, Uint32 v) {
  reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = v;
}

int Channel(Uint32 v, int i) { return static_cast<int>((v >> (8 * i)) & 0xFF); }

SDL_Surface* Half(const SDL_Surface* in) {
  int w = in->w / 2, h = in->h / 2;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Uint32 p[4] = {At(in, 2 * x, 2 * y), At(in, 2 * x + 1, 2 * y), At(in, 2 * x, 2 * y + 1),
                     At(in, 2 * x + 1, 2 * y + 1)};
      Uint32 v = 0;
      for (int c = 0; c < 4; ++c) {
        int sum = Channel(p[0], c) + Channel(p[1], c) + Channel(p[2], c) + Channel(p[3], c);
        v |= static_cast<Uint32>((sum + 2) / 4) << (8 * c);
      }
      Put(out, x, y, v);
    }
  return out;
}

struct Area {
  int x = 0, y = 0, w = 0, h = 0;
  bool Holds(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

int Usage() {
  std::fprintf(
      stderr,
      "usage: shotdiff shrink IN.png OUT.png\n"
      "       shotdiff compare [--channel N] [--pixels N] [--ignore X,Y,W,H] REFERENCE.png SHOT.png [DIFF.png]\n");
  return 2;
}

int Shrink(const char* in, const char* out) {
  SDL_Surface* s = Load(in);
  if (!s) return 2;
  SDL_Surface* half = Half(s);
  SDL_FreeSurface(s);
  if (!half || IMG_SavePNG(half, out) != 0) {
    std::fprintf(stderr, "shotdiff: cannot write %s: %s\n", out, IMG_GetError());
    if (half) SDL_FreeSurface(half);
    return 2;
  }
  SDL_FreeSurface(half);
  return 0;
}

int Compare(int channelTolerance, long pixelTolerance, const std::vector<Area>& ignored, const char* refPath,
            const char* shotPath, const char* diffPath) {
  SDL_Surface* ref = Load(refPath);
  SDL_Surface* shot = Load(shotPath);
  if (!ref || !shot) {
    if (ref) SDL_FreeSurface(ref);
    if (shot) SDL_FreeSurface(shot);
    return 2;
  }
  if (shot->w == 2 * ref->w && shot->h == 2 * ref->h) {
    SDL_Surface* half = Half(shot);
    SDL_FreeSurface(shot);
    shot = half;
  }
  int status = 0;
  if (!shot || shot->w != ref->w || shot->h != ref->h) {
    std::printf("%s: %dx%d, its reference %s is %dx%d\n", shotPath, shot ? shot->w : 0, shot ? shot->h : 0, refPath,
                ref->w, ref->h);
    status = 1;
  } else {
    long differing = 0;
    int worst = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < ref->h; ++y)
      for (int x = 0; x < ref->w; ++x) {
        bool skip = false;
        for (const Area& area : ignored) skip = skip || area.Holds(x, y);
        if (skip) continue;
        Uint32 a = At(ref, x, y), b = At(shot, x, y);
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(Channel(a, c) - Channel(b, c)));
        if (d > worst) worst = d;
        if (d > channelTolerance) {
          if (differing == 0) firstX = x, firstY = y;
          ++differing;
          if (diffPath) Put(shot, x, y, 0xFFFF00FFu);
        }
      }
    if (differing > pixelTolerance) {
      std::printf(
          "%s differs from %s: %ld pixels more than %d apart (at most %ld allowed), the first at %d,%d; "
          "the largest difference %d\n",
          shotPath, refPath, differing, channelTolerance, pixelTolerance, firstX, firstY, worst);
      status = 1;
      if (diffPath && IMG_SavePNG(shot, diffPath) == 0) std::printf("  the differing pixels: %s\n", diffPath);
    }
  }
  SDL_FreeSurface(ref);
  if (shot) SDL_FreeSurface(shot);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string mode = argv[1];
  if (mode == "shrink") return argc == 4 ? Shrink(argv[2], argv[3]) : Usage();
  if (mode != "compare") return Usage();
  int channel = 8;
  long pixels = 60;
  std::vector<Area> ignored;
  int i = 2;
  for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    if (std::strcmp(argv[i], "--ignore") == 0) {
      Area a;
      char tail = 0;
      if (std::sscanf(argv[i + 1], "%d,%d,%d,%d%c", &a.x, &a.y, &a.w, &a.h, &tail) != 4 || a.w <= 0 || a.h <= 0)
        return Usage();
      ignored.push_back(a);
      continue;
    }
    char* end = nullptr;
    long v = std::strtol(argv[i + 1], &end, 10);
    if (!end || *end || v < 0) return Usage();
    if (std::strcmp(argv[i], "--channel") == 0) channel = static_cast<int>(v);
    else if (std::strcmp(argv[i], "--pixels") == 0) pixels = v;
    else return Usage();
  }
  if (argc - i != 2 && argc - i != 3) return Usage();
  return Compare(channel, pixels, ignored, argv[i], argv[i + 1], argc - i == 3 ? argv[i + 2] : nullptr);
}
