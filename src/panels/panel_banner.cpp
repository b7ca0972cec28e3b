/*
 * Holds no state: repeated calls each go on to the seam.
 */
#include "panels/panel_banner.h"

#include "core/seams.h"

namespace dg::panel_banner {

void Show() { ShowBannerAd(); }

void Hide() { HideBannerAd(); }

}  // namespace dg::panel_banner
