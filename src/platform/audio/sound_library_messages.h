#pragma once
// The sound library under SDL on Linux (alsa-lib) prints every error it meets straight to
// the terminal: on a machine without a sound card, eight lines for one device that did not
// open. Routing them into our log at debug level leaves the terminal the one warning line
// the audio player writes, and keeps the library's words in the log file for a closer look.

namespace dg {

// Sends the sound library's messages to the log (debug level) from now on. Call before
// SDL's audio starts. Does nothing where there is no such library.
void RouteSoundLibraryMessagesToLog();

}  // namespace dg
