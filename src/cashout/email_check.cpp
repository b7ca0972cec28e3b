#include "cashout/email_check.h"

#include "platform/drivers/regex/regex.h"
#include "platform/locale/catalogue.h"

namespace dg {

bool IsEmailAddress(std::string_view address) {
  // Compiled once; the pattern is ours, so a failure to compile is logged by Regex and
  // then refuses every address rather than letting one through.
  static const Regex pattern(kEmailPattern);
  return pattern.FullMatch(address);
}

std::string_view EmailPairTip(std::string_view address, std::string_view again) {
  if (!IsEmailAddress(address)) return N_("The mailbox is not in the correct format");
  if (address != again) return N_("The two inputs are not the same");
  return {};
}

}  // namespace dg
