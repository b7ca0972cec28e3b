#pragma once
// The balance displays of the panels: a PayPal text showing FormatPaypal of the balance
// and a diamond text showing FormatDiamonds of the count, kept current by wallet listeners.
#include <string_view>

namespace dg {

class GameObject;
class Text;

// Finds a panel's two balance texts at their fixed places under `root`
// ("PaypalShow/Paypal", "DiamondShow/Diamond"); a missing one is logged for `screen` and
// left null.
void FindBalanceTexts(GameObject& root, std::string_view screen, Text*& paypal, Text*& diamonds);

// Registers the two wallet listeners (each shows the current value at once). The wallet
// never drops a listener and outlives scenes, so each listener stops writing once its
// text's object is gone. Either text may be null.
void BindBalanceTexts(Text* paypal, Text* diamonds);

// Shows the PayPal text's display (its parent object, e.g. "PaypalShow") exactly while the
// cash-out switch is on: with the switch off no screen shows a dollar amount. Call it at
// every opening; a null text is skipped.
void ShowDollarsBySwitch(Text* paypal);

// True while the cash-out switch lets the dollar screens open (the redeem list, the novice
// offer, a PayPal order). Logs, for `screen`, when it does not.
bool CashOutOpen(std::string_view screen);

}  // namespace dg
