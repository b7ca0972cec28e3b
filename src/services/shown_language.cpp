/*
 * Decides which catalogue the game reads and keeps number marks in step with it. Apply runs first,
 * because it records the assets root that a later Choose reuses; both end in Show, the one place
 * where the language changes.
 */
#include "services/shown_language.h"

#include "platform/host/host.h"
#include "platform/locale/catalogue.h"
#include "platform/log/log.h"
#include "platform/drivers/store/key_value_store.h"
#include "services/number_format.h"
#include "services/player_service.h"
#include "services/stored_keys.h"

namespace dg::shown_language {
namespace {

std::string& AssetsRoot() {
  static std::string root;
  return root;
}

void Show(const std::string& code) {
  Catalogue::Use(code, AssetsRoot());
  // Must follow Use: the number format is taken from the catalogue now shown, which need not carry
  // the code asked for.
  NumberFormat::ShowIn(Catalogue::Shown().code);
}

}  // namespace

void Apply(const std::string& assetsRoot) {
  AssetsRoot() = assetsRoot;
  const std::string kept = host().Store().GetString(stored_key::kLanguage);
  if (!kept.empty() && Catalogue::Match(kept).code != kept)
    log::Warning("languages: the kept language \"" + kept + "\" is not shipped; using the system's");
  // A kept code counts only when Match returns it unchanged; otherwise the system's language is
  // matched instead, and the stored choice is left as it was.
  Show(!kept.empty() && Catalogue::Match(kept).code == kept ? kept : Catalogue::Match(SystemLanguage()).code);
}

std::string Code() { return Catalogue::Shown().code; }

void Choose(const std::string& code) {
  const std::string shipped = Catalogue::Match(code).code;
  // The matched code is stored, not the argument, since Apply passes over a kept code that Match
  // would change.
  host().Store().SetString(stored_key::kLanguage, shipped);
  Show(shipped);
  // The numbers on screen are written again in the language's marks.
  if (PlayerService* wallet = PlayerService::Instance()) wallet->ShowValuesAgain();
}

std::string Next() {
  const auto& all = Catalogue::Languages();
  // The remainder wraps the last language to the first: with four, index 3 leads to (3 + 1) % 4 =
  // 0.
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].code == Code()) return all[(i + 1) % all.size()].code;
  return all.front().code;
}

}  // namespace dg::shown_language
