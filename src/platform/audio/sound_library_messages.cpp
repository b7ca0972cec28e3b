#include "platform/audio/sound_library_messages.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/log/log.h"

namespace dg {
namespace {

// alsa-lib's error handler: (file, line, function, err, fmt, ...).
void ToLog(const char* file, int line, const char* function, int /*err*/, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  log::Debug(std::string("audio: ALSA ") + (file ? file : "?") + ":" + std::to_string(line) + " (" +
             (function ? function : "?") + "): " + text);
}

using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetErrorHandler = int (*)(ErrorHandler);

}  // namespace

void RouteSoundLibraryMessagesToLog() {
  // The same library SDL opens when it tries ALSA; loaded once and kept.
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library) return;
  auto set = reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (set) set(&ToLog);
}

}  // namespace dg
