#include "screens/panel_banner.h"

namespace dg::panel_banner {

// The ad service is not part of the game yet: both calls do nothing until it is.
void Show() {}
void Hide() {}

}  // namespace dg::panel_banner
