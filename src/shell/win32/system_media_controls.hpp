#pragma once
// The system's media controls on Windows 10 and later (the System Media Transport Controls
// of the main window): the overlay that shows what plays and its title, and the media
// keys wherever the focus is. Play, pause and stop are passed on; the program's own
// state is shown as it is told.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "media_controls/media_controls_backend.hpp"
#include "winrt_media.hpp"

namespace sonvale::win32 {

/// The command an overlay button stands for; none for the buttons Sonvale does not offer.
std::optional<MediaCommand> command_for_button(winrt::MediaButton button);

/// The controls of one window. Event loop only.
class SystemMediaControls {
 public:
  using CommandSink = std::function<void(MediaCommand)>;

  /// The controls of `window` (a top-level window of this process), with play and pause
  /// offered and the buttons' commands passed to `on_command` on the event loop; null
  /// where the system has none (Windows before 10, Wine).
  static std::unique_ptr<SystemMediaControls> for_window(HWND window, CommandSink on_command);

  /// Takes a reference to `controls` and listens to its buttons.
  SystemMediaControls(winrt::ISystemMediaTransportControls* controls, CommandSink on_command);
  /// Stops listening: a press that arrives later is not passed on.
  ~SystemMediaControls();
  SystemMediaControls(const SystemMediaControls&) = delete;
  SystemMediaControls& operator=(const SystemMediaControls&) = delete;

  /// Shows `view`: playing, paused or stopped, play offered only while there is
  /// something to play, and the title.
  void show(const MediaView& view);

  /// What the buttons' handler passes presses to.
  struct Listener;

 private:
  winrt::ISystemMediaTransportControls* controls_;
  std::shared_ptr<Listener> listener_;
  EventRegistrationToken token_{};
  bool listening_ = false;
  std::optional<std::string> title_;  // as last shown
};

}  // namespace sonvale::win32
