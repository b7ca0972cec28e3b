#include "screens/balance_item.h"

#include "platform/engine/resources.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/text.h"

namespace dg {

namespace {
constexpr std::string_view kScreen = "BalanceItem";

// Paid rows read green, waiting ones amber; anything else keeps the template's colour.
const char* StatusColour(const std::string& status) {
  if (status == "Success") return "#2E9E48";
  if (status == "Pending" || status == "Processing") return "#E07A00";
  return nullptr;
}
}  // namespace

void BalanceItem::Awake() { FindTexts(); }

void BalanceItem::FindTexts() {
  if (_txtTime && _txtGift && _txtStatus) return;
  GameObject& self = gameObject();
  _txtTime = FindWidget<Text>(self, "Time", kScreen);
  _txtGift = FindWidget<Text>(self, "Gift", kScreen);
  _txtStatus = FindWidget<Text>(self, "Status", kScreen);
}

void BalanceItem::Show(const std::string& time, const std::string& gift, const std::string& status) {
  FindTexts();  // a row made while its list is still being shown has not woken yet
  if (_txtTime) _txtTime->SetText(time);
  if (_txtGift) _txtGift->SetText(gift);
  if (_txtStatus) {
    _txtStatus->SetWording(status);  // the stored state, in the shown language
    if (const char* colour = StatusColour(status)) _txtStatus->color = Color::FromHex(colour);
  }
}

}  // namespace dg
