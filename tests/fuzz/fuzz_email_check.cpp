// The cash-out's e-mail check on any typed text: it decides without harm, an accepted
// address has its at sign and ends in a letter, digit or closing bracket (never a line
// break), and the pair check agrees with the single check.
#include "cashout/email_check.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = dg::fuzz::Text(data, size);
  const bool ok = dg::IsEmailAddress(text);
  if (ok) {
    dg::fuzz::Require(text.find('@') != std::string_view::npos, "an address has an at sign");
    const unsigned char last = static_cast<unsigned char>(text.back());
    dg::fuzz::Require(
        last == ']' || (last >= '0' && last <= '9') || (last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z'),
        "an address ends in a letter, a digit or a bracket");
  }
  dg::fuzz::Require(dg::EmailPairTip(text, text).empty() == ok, "the pair check agrees with the single check");
  if (ok && size > 0) {
    const std::string other = std::string(text) + "x";
    dg::fuzz::Require(!dg::EmailPairTip(text, other).empty(), "two different inputs are refused");
  }
  return 0;
}
