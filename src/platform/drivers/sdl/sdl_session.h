#pragma once
// SDL for the program's lifetime: video and events for a window, or nothing but the
// font engine offscreen (the dummy video and audio drivers are chosen so no device is
// touched). Make it before the renderer and the audio player; let those go first.
#include <string>

namespace dg {

class SdlSession {
 public:
  // `headless`: no display, dummy audio driver. False from ok() with error() otherwise.
  explicit SdlSession(bool headless);
  ~SdlSession();
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;

  bool ok() const { return ok_; }
  // Asks the display never to dim or lock while the game runs (a window only).
  static void KeepScreenAwake();
  const std::string& error() const { return error_; }
  // A message the player must read before the program ends, in a box of its own (a window
  // only; nothing when there is no display).
  static void ShowMessage(const std::string& title, const std::string& text);

 private:
  bool ok_ = false;
  bool video_ = false;
  bool ttf_ = false;
  std::string error_;
};

}  // namespace dg
