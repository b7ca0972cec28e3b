#include "services/account_ids.h"

#include "platform/host/host.h"
#include "platform/drivers/store/key_value_store.h"
#include "services/stored_keys.h"

namespace dg::account_ids {

std::string StoredUserId() { return host().Store().GetString(stored_key::kPomeloUserId, ""); }

void StoreUserId(const std::string& uid) { host().Store().SetString(stored_key::kPomeloUserId, uid); }

void StoreRegisterTime(DateTime localTime) {
  host().Store().SetString(stored_key::kRegisterTime, localTime.ToStoredText());
}

}  // namespace dg::account_ids
