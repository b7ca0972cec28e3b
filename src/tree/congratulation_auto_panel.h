#pragma once
// CongratulationAutoPanel: announces the auto-boost uses won on the lucky spin ("x1", "x3").
#include "tree/congratulation_panel.h"

namespace dg {

class CongratulationAutoPanel final : public CongratulationPanel {};

}  // namespace dg
