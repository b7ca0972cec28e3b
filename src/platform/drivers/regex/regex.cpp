#include "platform/drivers/regex/regex.h"

#include "platform/log/log.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>

namespace dg {
namespace {

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return "error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

}  // namespace

struct Regex::Impl {
  pcre2_code* code = nullptr;
  ~Impl() { pcre2_code_free(code); }
};

Regex::Regex(std::string_view pattern) : pattern_(pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  // UTF: the pattern and subjects are UTF-8, and subjects are checked at match time.
  // UCP: \w, \d, \b and the POSIX classes follow Unicode properties.
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(),
                                   PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
  if (code == nullptr) {
    log::Error("regex: cannot compile pattern \"" + pattern_ + "\" at offset " + std::to_string(offset) + ": " +
               ErrorText(error));
    return;
  }
  impl_ = std::make_unique<Impl>();
  impl_->code = code;
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::FullMatch(std::string_view subject) const { return Match(subject, true); }
bool Regex::Search(std::string_view subject) const { return Match(subject, false); }

bool Regex::Match(std::string_view subject, bool whole) const {
  if (!impl_) return false;
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
  if (data == nullptr) {
    log::Error("regex: out of memory matching pattern \"" + pattern_ + "\"");
    return false;
  }
  const uint32_t options = whole ? (PCRE2_ANCHORED | PCRE2_ENDANCHORED) : 0;
  // PCRE2 validates the subject as UTF-8 here (we never pass PCRE2_NO_UTF_CHECK); an
  // invalid subject comes back as a negative UTF error code, which is "no match".
  const int rc =
      pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, options, data, nullptr);
  pcre2_match_data_free(data);
  if (rc >= 0 || rc == PCRE2_ERROR_NOMATCH) return rc >= 0;
  const bool badUtf8 = rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21;
  if (!badUtf8) {
    // Match or depth limit and the like: a fault of the pattern, not of the input.
    log::Error("regex: matching pattern \"" + pattern_ + "\" failed: " + ErrorText(rc));
  }
  return false;
}

}  // namespace dg
