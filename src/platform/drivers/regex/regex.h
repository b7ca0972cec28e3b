#pragma once
// Unicode-aware pattern matching for player input (the e-mail checks of the cash-out).
//
// Patterns and subjects are UTF-8. `\w` is a letter or digit of any script, or the
// underscore; `\d` and `\s` are Unicode-aware the same way. A pattern is compiled once,
// when the Regex is made; a pattern that does not compile is logged (with the pattern and
// the offset of the fault) and then matches nothing.
#include <memory>
#include <string>
#include <string_view>

namespace dg {

class Regex {
 public:
  explicit Regex(std::string_view pattern);
  ~Regex();
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  // True when the pattern compiled.
  bool ok() const { return impl_ != nullptr; }
  const std::string& pattern() const { return pattern_; }

  // True when the whole subject matches (anchored at both ends; a trailing newline is
  // not forgiven). Subjects that are not valid UTF-8 never match.
  bool FullMatch(std::string_view subject) const;
  // True when some part of the subject matches. Invalid UTF-8 never matches.
  bool Search(std::string_view subject) const;

 private:
  struct Impl;
  bool Match(std::string_view subject, bool whole) const;

  std::string pattern_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dg
