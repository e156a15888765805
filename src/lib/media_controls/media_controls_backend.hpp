#pragma once
// What the media-controls logic asks of the platform: publish the player the desktop's
// media controls and media keys talk to. The backend only shows what it is told and
// passes every request on.
#include <functional>

#include "media_controls/media_view.hpp"

namespace sonvale {

enum class MediaCommand { Play, Pause, PlayPause, Stop, Raise, Quit };

struct MediaControlsHandlers {
  std::function<void(MediaCommand)> on_command;
  /// A volume the desktop asks for, as it sent it (not yet limited to 0..1).
  std::function<void(double)> on_set_volume;
};

class MediaControlsBackend {
 public:
  virtual ~MediaControlsBackend() = default;
  /// Publishes the player showing `view`; handlers are called on the event loop. Called
  /// on the event loop; throws std::runtime_error when the player cannot be published.
  /// What goes wrong only later (the player's name taken by another) the backend says on
  /// the error stream.
  virtual void publish(const MediaView& view, MediaControlsHandlers handlers) = 0;
  /// Shows `view` in place of the last one. Callable from any thread; views reach the
  /// desktop in the order given.
  virtual void show(const MediaView& view) = 0;
};

}  // namespace sonvale
