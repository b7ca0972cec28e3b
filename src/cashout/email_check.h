#pragma once
// The e-mail check of the cash-out: the confirmation and the novice binding accept an
// address only when the whole of it matches
//
//   ^([\w\-\.]+)@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.)|(([\w\-]+\.)+))([a-zA-Z]{2,4}|[0-9]{1,3})(\]?)$
//
// a local part of word characters, hyphens and dots; the at sign; a bracketed address of
// three dotted groups of up to three digits, or dotted labels of word characters and
// hyphens; then two to four ASCII letters or up to three digits; an optional closing
// bracket. A word character is a letter or digit of any script, or the underscore.
// Text that is not valid UTF-8 never passes, and nothing may follow the address (not
// even a line break).
#include <string_view>

namespace dg {

inline constexpr std::string_view kEmailPattern =
    R"(^([\w\-\.]+)@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.)|(([\w\-]+\.)+))([a-zA-Z]{2,4}|[0-9]{1,3})(\]?)$)";

// True when `address` is an e-mail address by the pattern above.
bool IsEmailAddress(std::string_view address);

// The tip for an address typed twice: "The mailbox is not in the correct format" when
// `address` is no e-mail address, "The two inputs are not the same" when `again` differs;
// empty when both checks pass.
std::string_view EmailPairTip(std::string_view address, std::string_view again);

}  // namespace dg
