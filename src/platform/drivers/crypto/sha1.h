#pragma once
// Message digests the game needs (request signatures), behind one narrow seam.
#include <string>
#include <string_view>

namespace dg {

// The SHA-1 digest of the bytes of `data`, as 40 lowercase hexadecimal digits.
std::string Sha1Hex(std::string_view data);

}  // namespace dg
