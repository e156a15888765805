/*
 * Works out what the controls show from the state alone, keeping nothing between calls, so a
 * caller can compare two results to find a visible change.
 */
#include "media_controls/media_view.hpp"

#include <algorithm>

#include "texts/host_texts.hpp"

namespace sonvale {

MediaView media_view(const MediaState& state) {
  MediaView view;
  view.status = state.mix_empty ? PlaybackStatus::Stopped
                : state.playing ? PlaybackStatus::Playing
                                : PlaybackStatus::Paused;
  view.title = host_text(Text::window_title, state.language);
  if (state.mix_preset) {
    const auto preset = std::find_if(state.presets.begin(), state.presets.end(),
                                     [&](const PresetItem& item) { return item.id == *state.mix_preset; });
    // An id that the list does not hold leaves the window title set above.
    if (preset != state.presets.end()) view.title = preset->name;
  }
  view.volume = state.volume;
  view.can_play = !state.mix_empty;
  return view;
}

}  // namespace sonvale
