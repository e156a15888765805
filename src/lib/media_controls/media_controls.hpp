#pragma once
// The desktop's media controls (and through them the media keys): follows the interface's
// "ui://" events as the tray does and answers the controls with the tray's "tray://"
// events, so the interface needs no second path.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/event_bus.hpp"
#include "media_controls/media_controls_backend.hpp"
#include "shell.hpp"

namespace sonvale {

class MediaControls {
 public:
  /// `raise` brings the main window back (the controls' request to show the program);
  /// `toggle_play` plays or pauses as the tray's play item does. A toggle cannot be
  /// worked out here from the last report: two presses before the next one would both
  /// ask to play, and the tray, which flips the host's copy at once, would disagree.
  MediaControls(Shell& shell, std::unique_ptr<MediaControlsBackend> backend, std::function<void()> raise,
                std::function<void()> toggle_play);
  /// Stops listening and waits for deliveries already under way (never call it from a listener).
  ~MediaControls();
  MediaControls(const MediaControls&) = delete;
  MediaControls& operator=(const MediaControls&) = delete;

  /// Publishes the player, then starts listening. Runs on the event loop; throws
  /// std::runtime_error when the player cannot be published.
  void publish();

  // Requests from the desktop, on the event loop.
  void handle_command(MediaCommand command);
  void handle_set_volume(double volume);

  MediaView view();

 private:
  void update(const std::function<void(MediaState&)>& change);
  void set_playing(bool playing);

  Shell& shell_;
  std::unique_ptr<MediaControlsBackend> backend_;
  std::function<void()> raise_;
  std::function<void()> toggle_play_;
  std::mutex lock_;
  MediaState state_;
  std::vector<EventBus::ListenerId> listeners_;
};

/// Start-up step: publishes the media controls where the platform offers them. A desktop
/// without them (or a failure to publish) leaves the program without, and says so on
/// the error stream; it never stops the program.
void start_media_controls(Shell& shell, std::function<void()> raise, std::function<void()> toggle_play);

}  // namespace sonvale
