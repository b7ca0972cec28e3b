#pragma once
// The banner advertisement that goes with the modal panels: opening a panel shows it and
// closing one hides it. The ad service sits above the panels, so the calls go through the
// seams of core/seams.h.
namespace dg::panel_banner {

// Asks the ad service to show the banner; nothing when no ad service runs.
void Show();
// Asks the ad service to hide the banner; nothing when no ad service runs.
void Hide();

}  // namespace dg::panel_banner
