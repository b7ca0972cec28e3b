/*
 * Hands grouped changes, and the retry of waiting writes, to the host's store.
 */
#include "services/saved_game.h"

#include "platform/host/host.h"
#include "platform/drivers/store/key_value_store.h"

namespace dg::saved_game {

void InOneCommit(const std::function<void()>& changes) {
  // The batch's store argument goes unused: the changes write through the services.
  host().Store().Batch([&](KeyValueStore&) { changes(); });
}

void SaveWaiting() { host().Store().SaveWaiting(); }

}  // namespace dg::saved_game
