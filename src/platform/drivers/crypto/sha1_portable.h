#pragma once
// SHA-1 in plain C++, for the page's build, which has no OpenSSL. The desktop build keeps
// OpenSSL's (sha1.h); a test holds the two to the same digests.
#include <string>
#include <string_view>

namespace dg {

// The SHA-1 digest of `data`, as 40 lowercase hexadecimal digits.
std::string Sha1HexPortable(std::string_view data);

}  // namespace dg
