#pragma once
// CongratulationDoublePanel: announces the double-boost uses won on the lucky spin ("x1", "x3").
#include "tree/congratulation_panel.h"

namespace dg {

class CongratulationDoublePanel final : public CongratulationPanel {};

}  // namespace dg
