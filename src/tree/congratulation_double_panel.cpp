#include "tree/congratulation_double_panel.h"

#include "platform/engine/resources.h"

namespace dg {}  // namespace dg
