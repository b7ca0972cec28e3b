// The page has one thread, and the browser answers a request only while the page lets go
// of it: the wait hands control back to the browser (asynchronous unwinding) until the
// transfer is done or the limit passed.
#include <emscripten.h>

#include "platform/drivers/net/http_client.h"

namespace dg {

bool HttpTransfer::WaitFor(std::chrono::milliseconds limit) const {
  const double until = emscripten_get_now() + static_cast<double>(limit.count());
  while (!done() && emscripten_get_now() < until) emscripten_sleep(1);
  return done();
}

}  // namespace dg
