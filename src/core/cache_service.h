#pragma once
// CacheService: a key/value cache whose persistence is switched off. It reports itself
// inactive, so its one caller (the account service) always falls back to the stored
// settings. It only logs, once, when the game goes to the background or ends.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/singleton.h"
#include "platform/engine/routine.h"

namespace dg {

class CacheService final : public Singleton<CacheService> {
 public:
  // Always false.
  bool IsCacheActived() const { return false; }
  // The cached value for `key`: always none, since nothing fills the cache.
  std::optional<std::string> GetValue(const std::string& key) const;
  // Does nothing.
  void UpdateValue(const std::string& key, const std::string& value);
  // Waits one frame, then calls `callback` when given. Start it with StartRoutine.
  Routine Load(std::function<void()> callback);
  // Does nothing.
  void SubmitCache() {}

  bool cacheDirty = true;
  std::map<std::string, std::string> cacheValues;

  void OnApplicationFocus(bool focused) override;

 protected:
  void init() override {}
  void OnServiceDestroy() override;
};

}  // namespace dg
