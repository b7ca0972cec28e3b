#pragma once
// The shared shape of the two boost offer panels (AutoEarnPanel, ClickDoublePanel): a card
// "BG" with the offer button "BG/Button", its count text "BG/Button/Text (1)" and the
// close button "BG/Exit". The offer button asks the money tree for the boost's video and
// closes the panel at once, without waiting for the video; the count text follows the
// boost's stock of free uses from the panel's first showing on.
#include <functional>

#include "panels/base_panel.h"

namespace dg {

class Button;
class Text;
class PlayerService;

namespace boost_offer {

inline constexpr const char* kButton = "BG/Button";
inline constexpr const char* kCount = "BG/Button/Text (1)";
inline constexpr const char* kExit = "BG/Exit";

// Finds the three widgets under `panel` (logging the ones that are missing) and wires the
// two buttons: the offer runs `askForVideo` and then pops the panel; the exit pops it.
void Bind(BasePanel& panel, Button*& offer, Button*& exit, Text*& count, std::function<void()> askForVideo);
// A wallet listener that writes the counter into `count` while its object lives.
std::function<void(int)> CountText(Text* count);

}  // namespace boost_offer
}  // namespace dg
