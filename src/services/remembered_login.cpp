/*
 * Saves the two login switches as 0 or 1 and reads them back for a start without the server.
 */
#include "services/remembered_login.h"

#include "platform/host/host.h"
#include "platform/drivers/store/key_value_store.h"
#include "services/stored_keys.h"

namespace dg {

void RememberedLogin::Remember(const RememberedLogin& login) {
  host().Store().Batch([&](KeyValueStore& s) {
    s.SetInt(stored_key::kLastLoginCashOut, login.cashOut ? 1 : 0);
    s.SetInt(stored_key::kLastLoginBlackList, login.blackListed ? 1 : 0);
  });
}

std::optional<RememberedLogin> RememberedLogin::Last() {
  const KeyValueStore& s = host().Store();
  // The cash-out key alone tells whether a login was ever kept; Remember writes both keys in one
  // batch, so one stands for the pair.
  if (!s.HasKey(stored_key::kLastLoginCashOut)) return std::nullopt;
  RememberedLogin login;
  login.cashOut = s.GetInt(stored_key::kLastLoginCashOut, 1) != 0;
  login.blackListed = s.GetInt(stored_key::kLastLoginBlackList, 0) != 0;
  return login;
}

}  // namespace dg
