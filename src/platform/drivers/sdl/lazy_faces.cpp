/*
 * Parses the list of downloadable faces and moves each one between Absent, Loading, Ready and
 * Failed. A lookup by character starts the first download, the fetcher's callback settles it and
 * raises the generation, and RetryDue starts a failed one again. The entries live in a shared
 * block that callbacks hold only weakly, and none is added or removed after construction, so an
 * index stays good for as long as a download runs.
 */
#include "platform/drivers/sdl/lazy_faces.h"

#include <charconv>
#include <utility>

#include "platform/log/log.h"

namespace dg {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The whole text must be hexadecimal digits, up to 10FFFF; "0x3000" fails because reading stops at
// the x. `out` is written only on success.
bool ParseCodePoint(std::string_view text, char32_t& out) {
  uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > 0x10FFFF) return false;
  out = static_cast<char32_t>(value);
  return true;
}

// "3000-303F,4E00-9FFF" (or a single "3000"); false on anything else.
bool ParseRanges(std::string_view text, std::vector<LazyFace::Range>& out) {
  while (!text.empty()) {
    size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    size_t dash = item.find('-');
    LazyFace::Range r;
    if (!ParseCodePoint(item.substr(0, dash), r.first)) return false;
    // Without a dash the range is one character: "3000-303F,4E00" gives 3000 to 303F, then 4E00 to
    // 4E00.
    r.last = r.first;
    if (dash != std::string_view::npos && !ParseCodePoint(item.substr(dash + 1), r.last)) return false;
    if (r.last < r.first) return false;
    out.push_back(r);
  }
  return !out.empty();
}

}  // namespace

bool LazyFace::Covers(char32_t cp) const {
  for (const Range& r : ranges)
    if (cp >= r.first && cp <= r.last) return true;
  return false;
}

std::vector<LazyFace> ParseLazyFaceList(std::string_view text) {
  std::vector<LazyFace> faces;
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank and comment lines count too, so the warning gives the line's real place in the list.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    size_t gap = line.find_first_of(" \t");
    LazyFace face;
    if (gap != std::string_view::npos) face.url = std::string(line.substr(0, gap));
    if (gap == std::string_view::npos || !ParseRanges(Trim(line.substr(gap)), face.ranges)) {
      log::Warning("fonts: line " + std::to_string(number) +
                   " of the list of faces is not \"URL FIRST-LAST,…\": " + std::string(line) + " (skipped)");
      continue;
    }
    faces.push_back(std::move(face));
  }
  return faces;
}

LazyFaces::LazyFaces(std::vector<LazyFace> faces, std::unique_ptr<FontFetcher> fetcher, std::function<int64_t()> nowMs)
    : shared_(std::make_shared<Shared>()), fetcher_(std::move(fetcher)), nowMs_(std::move(nowMs)) {
  for (LazyFace& f : faces) {
    Entry e;
    e.face = std::move(f);
    shared_->entries.push_back(std::move(e));
  }
}

LazyFaces::~LazyFaces() = default;

// The first face in list order that covers `cp` answers, whatever its state; later ones are not
// tried.
LazyFaces::Lookup LazyFaces::For(char32_t cp) {
  for (size_t i = 0; i < shared_->entries.size(); ++i) {
    Entry& e = shared_->entries[i];
    if (!e.face.Covers(cp)) continue;
    // Start sets Loading at once, so this same lookup already reports the face as pending.
    if (e.state == State::Absent) Start(i);
    // A failed face is only marked here; the next attempt is left to RetryDue, so repeated lookups
    // do not each start a download.
    if (e.state == State::Failed) e.neededSinceFailure = true;
    Lookup found;
    found.listed = true;
    found.pending = e.state == State::Loading;
    if (e.state == State::Ready) found.file = e.file;
    return found;
  }
  return {};
}

void LazyFaces::RetryDue() {
  for (size_t i = 0; i < shared_->entries.size(); ++i) {
    const Entry& e = shared_->entries[i];
    // A failure at 10000 ms is tried again from 40000 ms on, and only if a lookup asked for the
    // face since.
    if (e.state == State::Failed && e.neededSinceFailure && nowMs_() - e.failedAtMs >= kRetryMs) Start(i);
  }
}

void LazyFaces::Start(size_t index) {
  Entry& e = shared_->entries[index];
  e.state = State::Loading;
  e.neededSinceFailure = false;
  log::Info("fonts: downloading " + e.face.url + " for a text that needs it");
  // The callback may run after this object is gone, so it captures no `this`, only a weak hold on
  // the entries and its own copy of the clock.
  std::weak_ptr<Shared> weak = shared_;
  std::function<int64_t()> now = nowMs_;
  fetcher_->Fetch(e.face.url, [weak, index, now](const std::string& file) {
    std::shared_ptr<Shared> shared = weak.lock();
    if (!shared) return;  // the faces are gone; nothing waits for this one
    Entry& done = shared->entries[index];
    if (file.empty()) {
      done.state = State::Failed;
      done.failedAtMs = now();
      log::Warning("fonts: " + done.face.url + " could not be downloaded; its characters show as missing until a " +
                   "later try");
    } else {
      done.state = State::Ready;
      done.file = file;
      log::Info("fonts: " + done.face.url + " is here");
    }
    // A failure counts as well: characters left out while loading must now be laid out as missing
    // glyphs.
    ++shared->generation;
  });
}

}  // namespace dg
