#pragma once
// StatisticsPanel: the player's figures, opened from the settings ("BG/Statistics"): levels
// finished, stars, the daily streak and the best one, diamonds earned, rewarded videos
// watched and time played (services/play_statistics.h). Each row's "Value" text is filled
// each time the panel opens; "Exit" closes it.
#include <string>
#include <vector>

#include "panels/base_panel.h"
#include "services/play_statistics.h"

namespace dg {

class Button;
class Text;

class StatisticsPanel final : public BasePanel {
 public:
  // The rows under "BG", each with its "Value" text, in the order they are shown.
  static constexpr const char* kRows[] = {"LevelsFinished", "Stars",         "CurrentStreak", "BestStreak",
                                          "DiamondsEarned", "VideosWatched", "TimePlayed"};

  // What each row reads for `figures`, in kRows order.
  static std::vector<std::string> Values(const play_statistics::Figures& figures);

  void Awake() override;
  void OnEnable() override;

 private:
  std::vector<Text*> values_;
  Button* _btnExit = nullptr;
};

}  // namespace dg
