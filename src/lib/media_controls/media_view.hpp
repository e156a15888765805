#pragma once
// What the desktop's media controls show of the program, worked out from the host's copy
// of the interface state. Platform-free; a backend turns it into the platform's terms.
#include <optional>
#include <string>
#include <vector>

#include "bridge/tray_contract.hpp"
#include "texts/languages.hpp"

namespace sonvale {

/// The interface state as its "ui://" events last reported it.
struct MediaState {
  bool mix_empty = true;
  bool playing = false;
  double volume = 0.6;
  std::vector<PresetItem> presets;
  std::optional<std::string> mix_preset;  // the preset the mix still is; none once it differs
  Language language = Language::zh;       // the host's at start, then the page's
};

enum class PlaybackStatus { Playing, Paused, Stopped };

struct MediaView {
  PlaybackStatus status = PlaybackStatus::Stopped;
  std::string title;
  double volume = 0.6;
  bool can_play = false;  // nothing to play while the mix is empty
  bool operator==(const MediaView&) const = default;
};

/// Stopped while the mix is empty (even if the interface still counts it as playing),
/// otherwise Playing or Paused; titled by the preset the mix still is, while the list
/// holds it, else by the window's title in the state's language.
MediaView media_view(const MediaState& state);

}  // namespace sonvale
