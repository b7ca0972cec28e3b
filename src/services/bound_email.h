#pragma once
// The e-mail address the player bound for withdrawals ("Email", the player's own value:
// logs name it by a digest only). Main thread only.
#include <string>

namespace dg::bound_email {

// The bound address; empty when none is bound.
std::string Address();
bool Bound();
// Binds `address` (checked by the caller), replacing any bound before.
void Bind(const std::string& address);

}  // namespace dg::bound_email
