#pragma once
// The tray's product logic: the host's copy of the interface state, the menu it shows,
// the handlers of menu choices and icon clicks, and the "ui://" listeners. Platform-free:
// the menu reaches the screen through a TrayBackend.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/event_bus.hpp"
#include "shell.hpp"
#include "tray/tray_backend.hpp"
#include "tray/tray_state.hpp"

namespace sonvale {

class Tray {
 public:
  Tray(Shell& shell, std::unique_ptr<TrayBackend> backend);
  /// Stops listening and waits for deliveries already under way (never call it from a listener).
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  /// Builds the start menu and the icon (its tooltip saying whether the mix plays), then
  /// starts listening for "ui://" events. Throws std::runtime_error when the icon cannot
  /// be made. Runs on the event loop.
  void build(TrayIconSpec icon);

  // Handlers the backend calls on the event loop.
  void handle_menu_choice(const std::string& item_id);
  void handle_tray_click(const TrayClick& click);
  void toggle_main_window();
  /// Whether a tray holds the icon. Losing it while the window is hidden brings the
  /// window back minimised, so the program never runs out of reach.
  void handle_held(bool held);
  bool icon_held() const { return icon_held_.load(); }

  /// Brings the window item's text in line with the main window; nothing before the
  /// menu exists.
  void refresh_window_item();

  // The "ui://" listeners; they may run on any thread.
  void on_playing(const std::string& payload_json);
  void on_volume(const std::string& payload_json);
  void rebuild_tray_menu(const std::string& payload_json);
  /// "ui://language": every text of the menu and the tooltip in the page's language.
  void on_language(const std::string& payload_json);

  /// Copies of the host state, each read under its lock.
  struct AudioSnapshot {
    double volume;
    double last_audible_volume;
    bool playing;
  };
  AudioSnapshot audio_state();
  std::optional<std::string> selected_preset();

 private:
  void preset_choice(std::size_t index);
  void play_toggle();
  void mute_toggle();
  /// Sends an event to the interface, only while the main window exists.
  void emit_to_interface(const char* event, const std::string& payload_json);
  /// Brings the tooltip in line with the host's copy of the state; call with audio_.lock held.
  void refresh_tooltip();
  TrayHandles* handles() const { return handles_.load(std::memory_order_acquire); }

  std::shared_ptr<MenuItemHandle> new_handle() { return std::make_shared<MenuItemHandle>(language_); }
  std::shared_ptr<TrayMenuItem> labelled(const char* id, Text text, bool enabled = true);

  Shell& shell_;
  std::unique_ptr<TrayBackend> backend_;
  // The host's language when the tray is made, then the page's.
  std::atomic<Language> language_{host_language()};
  TrayAudioState audio_;
  PresetMenuState presets_;
  std::shared_ptr<MenuItemHandle> play_item_ = new_handle();
  std::shared_ptr<MenuItemHandle> mute_item_ = new_handle();
  std::shared_ptr<MenuItemHandle> window_item_ = new_handle();
  std::unique_ptr<TrayHandles> handles_owner_;
  std::atomic<TrayHandles*> handles_{nullptr};
  std::atomic<bool> icon_held_{false};
  std::atomic<bool> icon_made_{false};
  std::vector<EventBus::ListenerId> listeners_;
};

}  // namespace sonvale
