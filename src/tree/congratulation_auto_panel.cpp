#include "tree/congratulation_auto_panel.h"

#include "platform/engine/resources.h"

namespace dg {

DG_REGISTER_COMPONENT(CongratulationAutoPanel);

}  // namespace dg
