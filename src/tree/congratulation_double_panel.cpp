#include "tree/congratulation_double_panel.h"

#include "platform/engine/resources.h"

namespace dg {

DG_REGISTER_COMPONENT(CongratulationDoublePanel);

}  // namespace dg
