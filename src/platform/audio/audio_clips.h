#pragma once
// The game's sound-effect clips, addressed by index. 2, 3 and 4 are not played by the game
// but exist, so that the completion fanfare keeps index 5.

namespace dg {

inline constexpr int kAudioClipCount = 6;
inline constexpr int kClipPathStep = 0;   // a cell joins the drawn path
inline constexpr int kClipButton = 1;     // a button press
inline constexpr int kClipBoardDone = 5;  // the board is complete

// True for an index of a clip; otherwise logs "audio: no clip <i> …" and returns false.
bool CheckClipIndex(int clipIndex);

}  // namespace dg
