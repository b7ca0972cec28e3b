#pragma once
// The game's sound-effect clips, addressed by index. 3 and 4 are not played by the game
// but exist, so that the completion fanfare keeps index 5. The program makes the audio
// player with GameClips(); the game plays them by these indices.
#include <vector>

#include "platform/audio/audio_clips.h"

namespace dg {

inline constexpr int kAudioClipCount = 6;
inline constexpr int kClipPathStep = 0;   // a cell joins the drawn path
inline constexpr int kClipButton = 1;     // a button press
inline constexpr int kClipRefused = 2;    // the board refuses a cell
inline constexpr int kClipBoardDone = 5;  // the board is complete

// Every clip, in index order, synthesised: 0 a soft rising blip, 1 a short bright click,
// 2 a soft low knock, 5 an arpeggio up to the octave; 3 and 4 a few milliseconds of silence.
std::vector<AudioClip> GameClips();

}  // namespace dg
