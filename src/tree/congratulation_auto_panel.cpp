#include "tree/congratulation_auto_panel.h"

#include "platform/engine/resources.h"

namespace dg {}  // namespace dg
