#pragma once
// What the account server gave this install, kept for the next start: the user id it
// registered ("pomelo_userid") and when ("register_time", local). Main thread only.
#include <string>

#include "platform/time/date_time.h"

namespace dg::account_ids {

// The stored user id; empty when this install has not registered yet.
std::string StoredUserId();
void StoreUserId(const std::string& uid);
void StoreRegisterTime(DateTime localTime);

}  // namespace dg::account_ids
