#pragma once
// The ad service's two uses of the ad-wait overlay, through the panel manager:
// OpenLoadingPanel (store the reward action, show the overlay) and HideLoadingPanel (stop
// it). Main thread.
#include <functional>

namespace dg::loading_overlay {

void Open(std::function<void()> action);
void Stop();

}  // namespace dg::loading_overlay
