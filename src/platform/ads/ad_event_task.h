#pragma once
// One listener event of the ad SDK, run the same on both builds' event queues: a failure
// inside it is logged and ends that event only.
#include <functional>

namespace dg {

void RunAdEventTask(const std::function<void()>& task);

}  // namespace dg
