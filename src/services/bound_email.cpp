#include "services/bound_email.h"

#include "platform/host/host.h"
#include "platform/drivers/store/key_value_store.h"
#include "services/stored_keys.h"

namespace dg::bound_email {

std::string Address() { return host().Store().GetString(stored_key::kEmail); }

bool Bound() { return !Address().empty(); }

void Bind(const std::string& address) { host().Store().SetString(stored_key::kEmail, address); }

}  // namespace dg::bound_email
