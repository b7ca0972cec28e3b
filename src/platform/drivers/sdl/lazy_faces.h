#pragma once
// Font faces fetched only when a text first needs them: the page's first download carries
// the Latin faces, and each wider face (CJK, Arabic, …) is a file of its own, named with the
// ranges of characters it draws, downloaded the first time a text holds one of them.
//
// While a face is on its way its characters are left out of the texts (no missing-glyph
// boxes) and the texts are laid out again when it arrives. A face that could not be
// downloaded draws as missing glyphs until a later try, no sooner than kRetryMs after the
// failure, brings it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dg {

struct LazyFace {
  std::string url;  // where the face's file is downloaded from (relative to the page)
  struct Range {
    char32_t first = 0, last = 0;
  };
  std::vector<Range> ranges;  // the characters a text asks this face for

  bool Covers(char32_t cp) const;
};

// The list of faces, one a line: "URL FIRST-LAST[,FIRST-LAST…]" in hexadecimal code points
// ("fonts/cjk.ttf 3000-303F,4E00-9FFF"); a range of one is "FIRST". Blank lines and lines
// starting with '#' are skipped; a malformed line is logged and skipped.
std::vector<LazyFace> ParseLazyFaceList(std::string_view text);

// Downloads a face's file for the library.
class FontFetcher {
 public:
  virtual ~FontFetcher() = default;
  // Starts fetching `url`; `done` runs later, never inside this call, with the local file
  // the bytes were written to, or an empty name when the download failed.
  virtual void Fetch(const std::string& url, std::function<void(const std::string& file)> done) = 0;
};

class LazyFaces {
 public:
  static constexpr int64_t kRetryMs = 30000;

  // `nowMs` is a monotonic clock in milliseconds (the tests' own, or the browser's).
  LazyFaces(std::vector<LazyFace> faces, std::unique_ptr<FontFetcher> fetcher, std::function<int64_t()> nowMs);
  ~LazyFaces();
  LazyFaces(const LazyFaces&) = delete;
  LazyFaces& operator=(const LazyFaces&) = delete;

  struct Lookup {
    bool listed = false;   // a face of the list covers the character
    bool pending = false;  // that face is on its way: leave the character out for now
    std::string file;      // the face's local file once it is here
  };
  // The face for `cp`; the first time one is needed its download starts.
  Lookup For(char32_t cp);
  // Starts the download again of a face that failed and was needed since, once its retry
  // time has come. Called once a frame.
  void RetryDue();
  // Changes each time a face arrives or fails: texts laid out while one was missing are
  // laid out again.
  uint64_t generation() const { return shared_->generation; }

 private:
  enum class State { Absent, Loading, Ready, Failed };
  struct Entry {
    LazyFace face;
    State state = State::Absent;
    std::string file;
    int64_t failedAtMs = 0;
    bool neededSinceFailure = false;
  };
  // Shared with the downloads in flight, which may finish after the faces are gone.
  struct Shared {
    std::vector<Entry> entries;
    uint64_t generation = 0;
  };
  void Start(size_t index);

  std::shared_ptr<Shared> shared_;
  std::unique_ptr<FontFetcher> fetcher_;
  std::function<int64_t()> nowMs_;
};

}  // namespace dg
