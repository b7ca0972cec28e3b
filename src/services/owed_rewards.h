#pragma once
// Rewards owed: what a watched video or a finished level has earned is stored as owed in the
// commit that earns it (the video counted, the level advanced); the screen's animation pays
// it in the commit that clears it; a start that finds it still owed (the game was killed in
// between) pays it, or reopens its panel, once.
//
//   the lucky spin's prize    from the spin's video until the wheel stops (PaySpinPrize)
//   a reward panel            from the level's finish or the spin's prize until the panel
//                             closes, claimed or not; the next entry into play reopens it
//   claimed diamonds, dollars from the claim until the icons land (PayClaimed…)
//   the daily diamonds        from the daily puzzle's finish until its banner pays them
//   a level's picked diamonds each cell stored with its diamond; the next start takes back
//                             those of an attempt it did not finish, as HOME would, so
//                             the cells pay them again once and never twice
//
// Stored keys: services/stored_keys.h ("Owed…", "LevelDiamondCells"). Each operation is one
// commit, or joins the batch it is called in. Main thread only.
#include <optional>

#include "services/spin_prize.h"

namespace dg::owed_rewards {

// ---- The lucky spin ----
// The prize of the spin whose video has just paid: call inside the batch that counts it.
void OweSpinPrize(int prizeId);
// Pays the owed spin prize: boost uses onto the wallet, a money prize as its reward panel
// owed, and the day's spin count, in one commit. The prize, or nullopt when none was owed
// (or the stored id is not a prize, which is logged and dropped).
std::optional<SpinPrize> PaySpinPrize();

// ---- Reward panels ----
enum class PaypalOffer { None = 0, LevelReward = 1, SpinPrize = 2 };
void OwePaypalOffer(PaypalOffer offer);
PaypalOffer OwedPaypalOffer();
// The fixed offer (diamonds) of the diamond reward panel owed; 0: none.
void OweDiamondOffer(int value);
int OwedDiamondOffer();
// The panel has closed (claimed or not): nothing of it is owed any more.
void ForgetPaypalOffer();
void ForgetDiamondOffer();

// ---- Claims in flight ----
// The claim of a reward panel: what it pays is owed until its icons land and, when the
// showing was the owed offer, that offer is no longer owed, in one commit (with whatever the
// caller's batch adds: the video it counts). Another showing leaves an owed offer owed.
void ClaimDiamonds(int payout, bool owedOffer);
void ClaimPaypal(float value, bool owedOffer);
// The icons have landed: pays what of `payout` is still owed (none after a start paid it).
void PayClaimedDiamonds(int payout);
void PayClaimedPaypal(float value);

// ---- A level's picked diamonds ----
// A diamond cell of `level` picked up: one diamond paid and the cell stored, in one commit.
void PickLevelDiamond(int level, int cell);
// The attempt's diamonds were settled (kept, or taken back): call inside that batch.
void ForgetLevelDiamonds();

// ---- The daily puzzle's diamonds ----
// Owed from the daily puzzle's finish (call inside the batch that counts the day) until
// its banner pays them; a start that finds them owed pays them onto the balance.
void OweDailyDiamonds(int diamonds);
int OwedDailyDiamonds();
// Pays the owed daily diamonds into the wallet and clears them, in one commit; returns them.
int PayDailyDiamonds();

// ---- The next start ----
// At the game scene's start, before the main screen loads the balances: the claimed
// diamonds and dollars still owed onto the stored balances, the owed spin prize paid, and
// the diamonds of an unfinished attempt taken back, in one commit. The reward panels owed
// stay owed until play opens them (OpenOwedRewardPanel in the play state).
void PayOwedAtStart();

}  // namespace dg::owed_rewards
