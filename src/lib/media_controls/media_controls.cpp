/*
 * Keeps a MediaState in step with the interface's events and gives the backend a new view when a
 * change alters what is shown. Requests from the desktop go the other way, out as tray events or
 * callbacks, and leave the state alone until an event reports the result. start_media_controls
 * builds the object and calls publish, which shows the player before it registers the listeners.
 * One lock guards the state for both view() and update().
 */
#include "media_controls/media_controls.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "bridge/tray_contract.hpp"
#include "texts/host_texts.hpp"

namespace sonvale {
namespace {

constexpr const char* kMainWindow = "main";

}  // namespace

MediaControls::MediaControls(Shell& shell, std::unique_ptr<MediaControlsBackend> backend, std::function<void()> raise,
                             std::function<void()> toggle_play)
    : shell_(shell), backend_(std::move(backend)), raise_(std::move(raise)), toggle_play_(std::move(toggle_play)) {
  state_.language = host_language();
}

MediaControls::~MediaControls() {
  // The listeners capture this, so they are removed first, and flush then waits out a delivery
  // that still uses the members.
  for (const auto id : listeners_) shell_.events().unlisten(id);
  if (!listeners_.empty()) shell_.events().flush();
}

void MediaControls::publish() {
  // If this throws, no listener is registered yet, so the destructor has nothing to remove and
  // skips the flush.
  backend_->publish(view(), MediaControlsHandlers{[this](MediaCommand command) { handle_command(command); },
                                                   [this](double volume) { handle_set_volume(volume); }});
  auto& events = shell_.events();
  listeners_.push_back(events.listen(kUiPlaying, [this](const std::string& payload) {
    update([&](MediaState& state) { state.playing = parse_ui_flag(payload); });
  }));
  listeners_.push_back(events.listen(kUiMixEmpty, [this](const std::string& payload) {
    update([&](MediaState& state) { state.mix_empty = parse_ui_flag(payload); });
  }));
  listeners_.push_back(events.listen(kUiVolume, [this](const std::string& payload) {
    update([&](MediaState& state) { state.volume = parse_ui_volume(payload); });
  }));
  listeners_.push_back(events.listen(kUiMixPreset, [this](const std::string& payload) {
    update([&](MediaState& state) { state.mix_preset = parse_ui_preset_id(payload); });
  }));
  listeners_.push_back(events.listen(kUiLanguage, [this](const std::string& payload) {
    const auto language = parse_language_payload(payload);
    // A payload that does not parse leaves the language as it was.
    if (language) update([&](MediaState& state) { state.language = *language; });
  }));
  listeners_.push_back(events.listen(kUiPresets, [this](const std::string& payload) {
    auto presets = parse_ui_presets_payload(payload);
    if (!presets) return;
    update([&](MediaState& state) { state.presets = std::move(presets->presets); });
  }));
}

void MediaControls::handle_command(MediaCommand command) {
  switch (command) {
    case MediaCommand::Play:
      set_playing(true);
      break;
    case MediaCommand::Pause:
    case MediaCommand::Stop:  // the mix only pauses; it is never thrown away
      set_playing(false);
      break;
    case MediaCommand::PlayPause:
      if (toggle_play_) toggle_play_();
      break;
    case MediaCommand::Raise:
      if (raise_) raise_();
      break;
    case MediaCommand::Quit:
      shell_.exit(0);
      break;
  }
}

void MediaControls::handle_set_volume(double volume) {
  // std::clamp would let NaN through, since its comparisons are false for it. Other values are
  // limited: 1.7 goes out as 1.0, -0.2 as 0.0.
  if (std::isnan(volume)) return;
  const double limited = std::clamp(volume, 0.0, 1.0);
  if (shell_.window(kMainWindow)) shell_.events().emit(kTraySetVolume, nlohmann::json(limited).dump());
}

MediaView MediaControls::view() {
  std::lock_guard guard(lock_);
  return media_view(state_);
}

// The view is shown under the lock, so that views reach the backend in the order of
// the changes that made them.
void MediaControls::update(const std::function<void(MediaState&)>& change) {
  std::lock_guard guard(lock_);
  // Views are compared, not states: playing turning true while the mix is empty still gives
  // Stopped, so the backend is not called. show runs with the lock held and must not call back
  // into view() or update(), as the mutex is not recursive.
  const MediaView before = media_view(state_);
  change(state_);
  const MediaView after = media_view(state_);
  if (after != before) backend_->show(after);
}

void MediaControls::set_playing(bool playing) {
  // state_.playing is untouched here and changes only through the kUiPlaying listener. Without a
  // main window the request is dropped.
  if (shell_.window(kMainWindow)) shell_.events().emit(kTraySetPlaying, playing ? "true" : "false");
}

void start_media_controls(Shell& shell, std::function<void()> raise, std::function<void()> toggle_play) {
  auto backend = shell.create_media_controls_backend();
  if (!backend) return;
  auto controls = std::make_unique<MediaControls>(shell, std::move(backend), std::move(raise), std::move(toggle_play));
  try {
    controls->publish();
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "sonvale: no media controls: %s\n", error.what());
    // Returning destroys controls, and the backend with it.
    return;
  }
  // The controls serve the program until it ends.
  controls.release();
}

}  // namespace sonvale
