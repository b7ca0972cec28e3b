#include "services/cash_out_switch.h"

namespace dg {

bool CashOutSwitch::IsOn() {
  const CashOutSwitch* self = Instance();
  return self && self->on_;
}

void CashOutSwitch::Set(bool on) {
  if (CashOutSwitch* self = Instance()) self->on_ = on;
}

}  // namespace dg
