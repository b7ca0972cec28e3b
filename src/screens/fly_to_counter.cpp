/*
 * Builds one sequence that holds the icon flights and, at its end, the credit. The target's
 * position is read once at the start, so icons don't follow a counter that moves later. Each
 * flight's own completion plays the coin sound and destroys its icon, while the credit hangs on
 * the sequence as a whole.
 */
#include "screens/fly_to_counter.h"

#include "core/game_clips.h"
#include "services/audio_manager.h"
#include "services/display_settings.h"

#include "platform/engine/game_object.h"
#include "platform/engine/resources.h"
#include "platform/engine/tween.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"

namespace dg {

std::shared_ptr<Sequence> FlyToCounter::Start(World& world, const std::string& iconTemplate, GameObject* container,
                                              Vec3 from, const RectTransform* target, std::function<void()> credit) {
  if (!container) log::Error("FlyToCounter: no container for the \"" + iconTemplate + "\" icons");
  if (!target) log::Error("FlyToCounter: no counter for the \"" + iconTemplate + "\" icons to fly to");
  // Without a target the icons stay where they start, yet still take their full second.
  Vec3 to = target ? target->position() : from;
  auto sequence = tween::NewSequence();
  // Reduced motion: no icons fly; the credit keeps its moment.
  for (int i = 0; i < kIcons && container && !display_settings::ReducedMotion(); ++i) {
    GameObject* icon = world.resources().Instantiate(iconTemplate, container);
    if (!icon) break;  // logged by the loader
    icon->transform().SetPosition(from);
    TweenPtr flight = tween::Move(icon->transform(), to, kFlightSeconds, /*snapping=*/false);
    flight->OnComplete([icon] {
      AudioManager::Play(kClipCoin);
      icon->world().Destroy(icon);
    });
    // Starts overlap: icon 4 leaves at 4 × 0.1 = 0.4 s and lands at 1.4 s.
    sequence->Insert(static_cast<float>(i) * kSpacingSeconds, flight);
  }
  // The credit comes at the same moment with or without icons.
  if (sequence->Duration() < kTotalSeconds) sequence->AppendInterval(kTotalSeconds - sequence->Duration());
  sequence->OnComplete(std::move(credit));
  return sequence;
}

}  // namespace dg
