#include "screens/withdrawal_history_panel.h"

#include <string>
#include <vector>

#include "panels/balance_texts.h"
#include "panels/panel_manager.h"
#include "platform/engine/resources.h"
#include "platform/engine/world.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/find_widget.h"
#include "platform/engine/ui/text.h"
#include "screens/balance_item.h"
#include "services/exchange_record.h"
#include "services/withdrawal_records.h"

namespace dg {

namespace {
constexpr std::string_view kScreen = "WithdrawalHistoryPanel";
constexpr const char* kFailedState = "Normal";

void SetChildText(GameObject* row, const char* child, const std::string& text) {
  GameObject* o = row->Find(child);
  if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->SetText(text);
  else log::Error(std::string(kScreen) + ": history row \"" + row->Path() + "\" has no Text \"" + child + "\"");
}
}  // namespace

void WithdrawalHistoryPanel::Awake() {
  GameObject& self = gameObject();
  _btnExit = FindWidget<Button>(self, "BG/Exit", kScreen);
  if (GameObject* content = FindChild(self, "BG/Scroll View/Viewport/Content", kScreen))
    _tfRecordParent = &content->transform();
  FindBalanceTexts(self, kScreen, _txtPaypalShow, _txtDiamondShow);
  _goEmpty = self.Find("BG/Empty");  // optional: the hint shown over an empty list
}

void WithdrawalHistoryPanel::Start() {
  if (_btnExit) _btnExit->AddListener([] { PanelManager::Instance()->PopPanel(UIPanelType::Gift); });
  BindBalanceTexts(_txtPaypalShow, _txtDiamondShow);
}

void WithdrawalHistoryPanel::OnEnable() {
  ClearRows();
  WithdrawalRecords* records = WithdrawalRecords::Instance();
  records->CheckExchangeRecord(false);
  namespace rec = exchange_record;
  int shown = 0;
  for (const ExchangeRecordFields& fields : records->Records()) {
    if (fields.size() < static_cast<size_t>(rec::kFieldCount)) continue;  // never written so; nothing to show
    if (fields[rec::kState] == kFailedState) continue;
    AddRow(fields[rec::kCreated], fields[rec::kType] + " " + fields[rec::kAmount], fields[rec::kState]);
    ++shown;
  }
  if (_goEmpty) _goEmpty->SetActive(shown == 0);
}

void WithdrawalHistoryPanel::ClearRows() {
  if (!_tfRecordParent) return;
  GameObject& content = _tfRecordParent->gameObject();
  // Hidden at once so the list lays out without them; removed at the end of the frame.
  std::vector<GameObject*> rows;
  for (int i = 0; i < content.childCount(); ++i) rows.push_back(content.child(i));
  for (GameObject* row : rows) {
    row->SetActive(false);
    world().Destroy(row);
  }
}

void WithdrawalHistoryPanel::AddRow(const std::string& time, const std::string& gift, const std::string& status) {
  if (!_tfRecordParent) return;
  GameObject* row = world().resources().Instantiate(kRowTemplate, &_tfRecordParent->gameObject());
  if (!row) return;  // logged by the loader
  if (auto* item = row->GetComponent<BalanceItem>()) {
    item->Show(time, gift, status);
    return;
  }
  SetChildText(row, "Time", time);
  SetChildText(row, "Gift", gift);
  SetChildText(row, "Status", status);
}

}  // namespace dg
