/*
 * Turns the window's APPCOMMAND_* values into player commands and keeps the system's media
 * controls in step with the player. A backend publishes its handlers twice: into the shared
 * MediaKeys, which the window asks through `handle`, and into controls made for the window. Later
 * views reach those controls through the event loop.
 */
#include "media_keys.hpp"

#include <windows.h>

#include <optional>

#include "main_thread.hpp"
#include "system_media_controls.hpp"

namespace sonvale::win32 {
namespace {

std::optional<MediaCommand> command_for(int app_command) {
  switch (app_command) {
    case APPCOMMAND_MEDIA_PLAY_PAUSE: return MediaCommand::PlayPause;
    case APPCOMMAND_MEDIA_PLAY: return MediaCommand::Play;
    case APPCOMMAND_MEDIA_PAUSE: return MediaCommand::Pause;
    case APPCOMMAND_MEDIA_STOP: return MediaCommand::Stop;
    default: return std::nullopt;
  }
}

class MediaKeysBackend final : public MediaControlsBackend {
 public:
  MediaKeysBackend(std::shared_ptr<MediaKeys> keys, std::function<HWND()> window)
      : keys_(std::move(keys)), window_(std::move(window)) {}
  // Views still queued hold the same outer pointer; after this reset they find it empty and do
  // nothing.
  ~MediaKeysBackend() override {
    // The controls belong to the event loop's thread.
    run_on_main([overlay = overlay_] { overlay->reset(); });
  }

  void publish(const MediaView& view, MediaControlsHandlers handlers) override {
    // Without a window function no system controls are made, and the keys alone carry commands.
    if (window_) {
      *overlay_ = SystemMediaControls::for_window(window_(), handlers.on_command);
      if (*overlay_) (*overlay_)->show(view);
    }
    // Comes last because the move empties `handlers`, whose `on_command` the controls were given
    // above.
    keys_->set_handlers(std::move(handlers));
  }

  void show(const MediaView& view) override {
    post_to_main([overlay = overlay_, view] {
      if (*overlay) (*overlay)->show(view);
    });
  }

 private:
  std::shared_ptr<MediaKeys> keys_;
  std::function<HWND()> window_;
  // Shared with the views on their way to the event loop.
  std::shared_ptr<std::unique_ptr<SystemMediaControls>> overlay_ = std::make_shared<std::unique_ptr<SystemMediaControls>>();
};

}  // namespace

bool MediaKeys::handle(int app_command) {
  const auto command = command_for(app_command);
  // False tells the caller that nothing was carried out, be it an unmapped command or a missing
  // handler.
  if (!command || !handlers_.on_command) return false;
  handlers_.on_command(*command);
  return true;
}

std::unique_ptr<MediaControlsBackend> make_media_keys_backend(std::shared_ptr<MediaKeys> keys,
                                                              std::function<HWND()> window) {
  return std::make_unique<MediaKeysBackend>(std::move(keys), std::move(window));
}

}  // namespace sonvale::win32
