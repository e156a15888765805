#pragma once
// The media controls on Windows: the keyboard's media keys while the window has the
// keyboard (WM_APPCOMMAND, or the key itself while the page has it), and where the
// system has them (Windows 10 and later) its media controls: the overlay with the
// player's state and title, and the media keys wherever the focus is.
#include <windows.h>

#include <functional>
#include <memory>

#include "media_controls/media_controls_backend.hpp"

namespace sonvale::win32 {

/// Where the window sends the media commands it receives; the published player takes
/// them from here. Event loop only.
class MediaKeys {
 public:
  /// Carries out an APPCOMMAND_* media command; false when it is none or no player is
  /// published yet.
  bool handle(int app_command);
  void set_handlers(MediaControlsHandlers handlers) { handlers_ = std::move(handlers); }

 private:
  MediaControlsHandlers handlers_;
};

/// A backend whose player is published into `keys`, and into the system's media controls
/// of the window `window` gives at that moment, where there are such controls.
std::unique_ptr<MediaControlsBackend> make_media_keys_backend(std::shared_ptr<MediaKeys> keys,
                                                              std::function<HWND()> window = {});

}  // namespace sonvale::win32
