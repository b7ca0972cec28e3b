#pragma once
// What the game has already taught this player, kept in the store so that a lesson is not
// given again after a restart: how often each word on a refused move was shown (the board
// explains a refusal only the first few times) and which of the lesson's later steps were
// shown (each is shown once). Keys, types and defaults: services/stored_keys.h. Main thread
// only.

namespace dg::lessons_seen {

// The refusals the board explains, one stored count each.
enum class MoveHelp { StartAtOne, NotBeside, Blocked, OutOfOrder };
// The lesson's steps after the first level.
enum class Step { TapTheTree, Upgrade };

// How often the word for `help` was shown (0 when never; a damaged count reads as 0).
int TimesShown(MoveHelp help);
void CountShown(MoveHelp help);

bool Shown(Step step);
void MarkShown(Step step);

}  // namespace dg::lessons_seen
