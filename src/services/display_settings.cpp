#include "services/display_settings.h"

#include <algorithm>
#include <string>

#include "platform/drivers/store/key_value_store.h"
#include "platform/engine/world.h"
#include "platform/host/host.h"
#include "platform/log/log.h"
#include "services/stored_keys.h"

namespace dg::display_settings {
namespace {

bool Switch(const char* key) { return host().Store().GetInt(key, 0) != 0; }

}  // namespace

int TextSizePercent() {
  const int stored = host().Store().GetInt(stored_key::kTextSize, kTextSizes.front());
  if (std::find(kTextSizes.begin(), kTextSizes.end(), stored) != kTextSizes.end()) return stored;
  log::Warning("display settings: stored text size " + std::to_string(stored) +
               " is none of 100, 125, 150; 100 is used");
  return kTextSizes.front();
}

void NextTextSize(World& world) {
  const auto at = std::find(kTextSizes.begin(), kTextSizes.end(), TextSizePercent());
  const auto next = at + 1 == kTextSizes.end() ? kTextSizes.begin() : at + 1;
  host().Store().SetInt(stored_key::kTextSize, *next);
  Apply(world);
}

bool ReducedMotion() { return Switch(stored_key::kReducedMotion); }

void SetReducedMotion(World& world, bool on) {
  host().Store().SetInt(stored_key::kReducedMotion, on ? 1 : 0);
  Apply(world);
}

bool HighContrast() { return Switch(stored_key::kHighContrast); }

void SetHighContrast(World& world, bool on) {
  host().Store().SetInt(stored_key::kHighContrast, on ? 1 : 0);
  Apply(world);
}

void Apply(World& world) {
  World::Presentation& look = world.presentation();
  look.textScale = static_cast<float>(TextSizePercent()) / 100.0f;
  look.reducedMotion = ReducedMotion();
}

}  // namespace dg::display_settings
