// The page's SHA-1: our own (no OpenSSL in a browser build).
#include "platform/drivers/crypto/sha1.h"
#include "platform/drivers/crypto/sha1_portable.h"

namespace dg {

std::string Sha1Hex(std::string_view data) { return Sha1HexPortable(data); }

}  // namespace dg
