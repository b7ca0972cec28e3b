#include "core/cache_service.h"

#include "platform/log/log.h"

namespace dg {

std::optional<std::string> CacheService::GetValue(const std::string&) const { return std::nullopt; }

void CacheService::UpdateValue(const std::string&, const std::string&) {}

Routine CacheService::Load(std::function<void()> callback) {
  co_await NextFrame{};
  if (callback) callback();
}

void CacheService::OnApplicationFocus(bool focused) {
  if (focused || !cacheDirty) return;
  cacheDirty = false;
  log::Info("进入后台回调，提交缓存");
}

void CacheService::OnServiceDestroy() {
  if (!cacheDirty) return;
  cacheDirty = false;
  log::Info("游戏退出回调，提交缓存");
}

}  // namespace dg
