/*
 * Turns Windows app commands into player commands through one shared MediaKeys: publishing a
 * player through the backend stores its handlers there, and a later handle call invokes them.
 */
#include "media_keys.hpp"

#include <windows.h>

#include <optional>

namespace sonvale::win32 {
namespace {

std::optional<MediaCommand> command_for(int app_command) {
  switch (app_command) {
    case APPCOMMAND_MEDIA_PLAY_PAUSE: return MediaCommand::PlayPause;
    case APPCOMMAND_MEDIA_PLAY: return MediaCommand::Play;
    case APPCOMMAND_MEDIA_PAUSE: return MediaCommand::Pause;
    case APPCOMMAND_MEDIA_STOP: return MediaCommand::Stop;
    // Commands outside these four, such as next track or volume, give none, so handle reports them
    // as not handled.
    default: return std::nullopt;
  }
}

class MediaKeysBackend final : public MediaControlsBackend {
 public:
  explicit MediaKeysBackend(std::shared_ptr<MediaKeys> keys) : keys_(std::move(keys)) {}
  // A second publish replaces the earlier handlers as a whole; the view is ignored.
  void publish(const MediaView&, MediaControlsHandlers handlers) override { keys_->set_handlers(std::move(handlers)); }
  // Nothing on screen shows the player's state.
  void show(const MediaView&) override {}

 private:
  std::shared_ptr<MediaKeys> keys_;
};

}  // namespace

bool MediaKeys::handle(int app_command) {
  const auto command = command_for(app_command);
  if (!command || !handlers_.on_command) return false;
  handlers_.on_command(*command);
  return true;
}

std::unique_ptr<MediaControlsBackend> make_media_keys_backend(std::shared_ptr<MediaKeys> keys) {
  return std::make_unique<MediaKeysBackend>(std::move(keys));
}

}  // namespace sonvale::win32
