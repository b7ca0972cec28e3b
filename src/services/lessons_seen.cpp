/*
 * Maps each refusal and lesson step to a stored integer of its own and goes to the host's store on
 * every call, so nothing is cached here. Refusals count upward, while a step is a flag written as
 * 1.
 */
#include "services/lessons_seen.h"

#include <algorithm>

#include "platform/host/host.h"
#include "platform/drivers/store/key_value_store.h"
#include "services/stored_keys.h"

namespace dg::lessons_seen {
namespace {

const char* Key(MoveHelp help) {
  switch (help) {
    case MoveHelp::StartAtOne: return stored_key::kMoveHelpStartAtOne;
    case MoveHelp::NotBeside: return stored_key::kMoveHelpNotBeside;
    case MoveHelp::Blocked: return stored_key::kMoveHelpBlocked;
    case MoveHelp::OutOfOrder: return stored_key::kMoveHelpOutOfOrder;
  }
  return stored_key::kMoveHelpOutOfOrder;
}

const char* Key(Step step) {
  switch (step) {
    case Step::TapTheTree: return stored_key::kTreeLessonDone;
    case Step::Upgrade: return stored_key::kUpgradeLessonDone;
  }
  return stored_key::kTreeLessonDone;
}

}  // namespace

// The clamp makes a negative stored count read as 0, so CountShown, which builds on this result,
// writes 1 over a stored -5.
int TimesShown(MoveHelp help) { return std::max(host().Store().GetInt(Key(help), 0), 0); }

void CountShown(MoveHelp help) { host().Store().SetInt(Key(help), TimesShown(help) + 1); }

bool Shown(Step step) { return host().Store().GetInt(Key(step), 0) != 0; }

void MarkShown(Step step) { host().Store().SetInt(Key(step), 1); }

}  // namespace dg::lessons_seen
