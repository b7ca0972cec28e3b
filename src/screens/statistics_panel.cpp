/*
 * Fills the rows with the player's figures each time the panel is enabled. Awake stores the texts
 * in kRows order and Values returns its strings in that same order, so the two are matched by
 * index alone. A row added, removed or moved in one needs the same change in the other.
 */
#include "screens/statistics_panel.h"

#include <cmath>
#include <string>
#include <vector>

#include "panels/panel_manager.h"
#include "platform/time/date_time.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/text.h"
#include "screens/offline_earnings.h"
#include "services/number_format.h"
#include "platform/locale/catalogue.h"

namespace dg {

namespace {

constexpr const char* kScreen = "StatisticsPanel";

std::string Count(long long n) { return NumberFormat::Shown().Whole(n); }

// The number is used twice, to choose the plural form and, formatted, to fill the placeholder.
std::string Days(int days) { return Fill(TrN("{0} day", "{0} days", days), {Count(days)}); }

}  // namespace

std::vector<std::string> StatisticsPanel::Values(const play_statistics::Figures& f) {
  return {Count(f.levelsFinished), Count(f.stars),         Days(f.currentStreak),          Days(f.bestStreak),
          Count(f.diamondsEarned), Count(f.videosWatched), FormatTimeAway(f.secondsPlayed)};
}

void StatisticsPanel::Awake() {
  GameObject& self = gameObject();
  // A text that is not found keeps its place as null, so the later rows still line up with their
  // values.
  for (const char* row : kRows) values_.push_back(FindWidget<Text>(self, std::string("BG/") + row + "/Value", kScreen));
  _btnExit = FindWidget<Button>(self, "Exit", kScreen);
  if (_btnExit) _btnExit->AddListener([] { PanelManager::Instance()->PopPanel(UIPanelType::Statistics); });
}

void StatisticsPanel::OnEnable() {
  const std::vector<std::string> values = Values(play_statistics::Read(DateTime::UtcNow()));
  // Stopping at the shorter list keeps the index within both.
  for (size_t i = 0; i < values_.size() && i < values.size(); ++i)
    if (values_[i]) values_[i]->SetText(values[i]);
}

}  // namespace dg
