#pragma once
// The game's sound clips, addressed by index. 3 and 4 are not played by the game
// but exist, so that the completion fanfare keeps index 5. The program makes the audio
// player with GameClips(); the game plays them by these indices.
#include <vector>

#include "platform/audio/audio_clips.h"

namespace dg {

inline constexpr int kAudioClipCount = 12;
inline constexpr int kClipPathStep = 0;   // a cell joins the drawn path
inline constexpr int kClipButton = 1;     // a button press
inline constexpr int kClipRefused = 2;    // the board refuses a cell
inline constexpr int kClipBoardDone = 5;  // the board is complete
inline constexpr int kClipClaim = 6;      // a reward is collected
inline constexpr int kClipCoin = 7;       // a flying icon reaches its counter
inline constexpr int kClipUpgrade = 8;    // the tree grows a level
inline constexpr int kClipWheelTick = 9;  // the lucky wheel passes a prize
inline constexpr int kClipTip = 10;       // a short notice shows
inline constexpr int kClipMusic = 11;     // the background loop

// Every clip, in index order, synthesised: 0 a soft rising blip, 1 a short bright click,
// 2 a soft low knock, 3 and 4 a few milliseconds of silence, 5 an arpeggio up to the octave,
// 6 a bright two-note chime, 7 a high ping, 8 a rising run, 9 a dry tick, 10 a soft two-note
// call, 11 a quiet loop of slow chords that starts and ends on silence so it repeats seamlessly.
std::vector<AudioClip> GameClips();

}  // namespace dg
