// Waiting for a transfer, apart from the rest of the transfer so that the page's build
// can wait its own way (http_wait_web.cpp).
#include "platform/drivers/net/http_client.h"

namespace dg {

bool HttpTransfer::WaitFor(std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return doneChanged_.wait_for(lock, limit, [this] { return done(); });
}

}  // namespace dg
