#pragma once
// The host's copy of the interface's state and the shared handles of the shown menu
// items. Each record has its own lock. Only two nestings are allowed, always in this
// order: TrayAudioState before an item handle, and PresetMenuState before
// PresetCheckItems. Every other lock is taken alone and briefly.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bridge/tray_contract.hpp"
#include "texts/host_texts.hpp"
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

/// The item currently shown at one place of the menu, and which text it shows. Rebuilding
/// the menu puts the new item in, so everyone holding the handle reaches the item on
/// screen; a change of language gives it its text in the new language. The language is
/// read under the handle's lock, so the last text set is always in the latest language.
struct MenuItemHandle {
  explicit MenuItemHandle(const std::atomic<Language>& language) : language(language) {}

  const std::atomic<Language>& language;
  std::mutex lock;
  std::shared_ptr<TrayMenuItem> item;
  Text shown = Text::count;  // none yet

  void set_text(Text text) {
    std::lock_guard guard(lock);
    shown = text;
    if (item) item->set_text(std::string(host_text(text, language.load())));
  }
  /// The shown text again, in the language now.
  void relabel() {
    std::lock_guard guard(lock);
    if (item && shown != Text::count) item->set_text(std::string(host_text(shown, language.load())));
  }
  void replace(std::shared_ptr<TrayMenuItem> next, Text text) {
    std::lock_guard guard(lock);
    item = std::move(next);
    shown = text;
  }
  void clear() {
    std::lock_guard guard(lock);
    item.reset();
    shown = Text::count;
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
  // The items whose texts change only with the language.
  std::shared_ptr<MenuItemHandle> presets_item;
  std::shared_ptr<MenuItemHandle> hint_item;  // none while presets fill the submenu
  std::shared_ptr<MenuItemHandle> quit_item;
};

}  // namespace sonvale
