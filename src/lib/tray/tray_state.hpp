#pragma once
// The host's copy of the interface's state and the shared handles of the shown menu
// items. Each record has its own lock. Only two nestings are allowed, always in this
// order: TrayAudioState before a play or mute item handle, and PresetMenuState before
// PresetCheckItems. Every other lock is taken alone and briefly.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bridge/tray_contract.hpp"
#include "tray/tray_backend.hpp"
#include "tray/tray_menu.hpp"

namespace sonvale {

/// A volume at or below this counts as muted (not only 0 exactly).
inline constexpr double kMutedVolumeLimit = 0.0001;
inline bool is_muted(double volume) { return volume <= kMutedVolumeLimit; }

struct TrayAudioState {
  std::mutex lock;
  double volume = 0.6;               // as the interface last reported it, or as mute last set it
  double last_audible_volume = 0.6;  // always above the mute limit; unmute restores it
  bool playing = false;
};

struct PresetMenuState {
  std::mutex lock;
  std::vector<PresetItem> presets;          // in the interface's order; index = menu position
  std::optional<std::string> selected_id;  // set by a choice, then as each reported list says
};

/// The item currently shown at one place of the menu. Rebuilding the menu puts the new
/// item in, so everyone holding the handle reaches the item on screen.
struct MenuItemHandle {
  std::mutex lock;
  std::shared_ptr<TrayMenuItem> item;

  void set_text(std::string text) {
    std::lock_guard guard(lock);
    if (item) item->set_text(std::move(text));
  }
  void replace(std::shared_ptr<TrayMenuItem> next) {
    std::lock_guard guard(lock);
    item = std::move(next);
  }
};

/// The check items of the presets submenu, in the order of the preset list; empty while
/// the submenu shows the hint.
struct PresetCheckItems {
  std::mutex lock;
  std::vector<std::shared_ptr<TrayMenuItem>> items;
};

struct TrayHandles {
  TrayBackend* tray;
  std::shared_ptr<MenuItemHandle> play_item;
  std::shared_ptr<MenuItemHandle> mute_item;
  std::shared_ptr<MenuItemHandle> window_item;
  std::shared_ptr<PresetCheckItems> preset_items;
};

}  // namespace sonvale
