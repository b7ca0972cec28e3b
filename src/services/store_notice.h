#pragma once
// What the player is told about their save, in the game's words: the store names the case
// (platform/drivers/store/store_status.h), the game says it. Shown in the notice panel
// (screens/notice_panel.h) and, for a second window on the same save, before it closes.
#include <string>

#include "platform/drivers/store/store_status.h"

namespace dg::store_notice {

// The sentence for `status`; empty for StoreStatus::Sound.
std::string Sentence(StoreStatus status);

// The sentence the player has not seen yet: how the save was found when the game opened
// it (host().storeOpened, taken once), else how writing it started failing during play
// (once an outage, and only while it still holds); empty when there is nothing to tell.
std::string Take();

}  // namespace dg::store_notice
