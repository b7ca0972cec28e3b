#include "platform/audio/sound_library_messages.h"

namespace dg {

// The browser's audio prints nothing of its own to a terminal.
void RouteSoundLibraryMessagesToLog() {}

}  // namespace dg
