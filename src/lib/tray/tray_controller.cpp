/*
 * Keeps the tray icon and its menu in step with the interface and the main window. Tray::build
 * makes the first menu and the icon, then listens for the interface's events. Menu choices and
 * clicks arrive from the backend, act on the window or on the local copy of the state, and reach
 * the interface as events with JSON payloads. That copy lives in audio_ and presets_, each behind
 * its own lock. A preset list of a new length gets a whole new menu, while other changes are made
 * to the shown items.
 */
#include "tray/tray_controller.hpp"

#include <nlohmann/json.hpp>

#include "bridge/tray_contract.hpp"
#include "tray/preset_item_id.hpp"
#include "tray/tray_texts.hpp"

namespace sonvale {
namespace {

constexpr const char* kMainWindow = "main";

// Window questions that fail count differently in different places, so each caller
// says what a failure means.
bool shown_and_not_minimised(const Window& window, bool visible_if_unknown, bool minimised_if_unknown) {
  // An answer that is missing is replaced by the caller's value. With (true, false) a window that
  // answers neither question counts as shown; with (false, false) it counts as hidden.
  return window.is_visible().value_or(visible_if_unknown) && !window.is_minimised().value_or(minimised_if_unknown);
}

// These labels name what a click will do, not the present state: while the mix plays, the item
// reads "Pause".
Text play_text(bool playing) { return playing ? Text::tray_pause : Text::tray_play; }
Text mute_text(double volume) { return is_muted(volume) ? Text::tray_unmute : Text::tray_mute; }
Text window_text(bool shown) { return shown ? Text::tray_hide_window : Text::tray_show_window; }

std::string json_text(const nlohmann::json& value) { return value.dump(); }

// Gives the shown check items the presets' names and marks when the list has their
// length (an empty list keeps the hint); false when the menu needs its new shape.
bool refresh_shown_presets(PresetCheckItems& shown, const std::vector<PresetItem>& presets,
                           const std::optional<std::string>& selection) {
  std::lock_guard lock(shown.lock);
  // A list going from three presets to four fails here and needs a new menu; three replaced by
  // three others are rewritten in place.
  if (shown.items.size() != presets.size()) return false;
  for (std::size_t i = 0; i < presets.size(); ++i) {
    shown.items[i]->set_text(presets[i].name);
    // An empty selection equals no id, so it takes the mark off every item.
    shown.items[i]->set_checked(selection == presets[i].id);
  }
  return true;
}

TrayTooltip tooltip_for(bool playing, double volume, Language language) {
  // Paused is tested first, so a mix that is both paused and muted is described as paused.
  const Text state = !playing ? Text::tray_tooltip_paused
                     : is_muted(volume) ? Text::tray_tooltip_playing_muted
                                        : Text::tray_tooltip_playing;
  return {tray_text::kTooltipTitle, std::string(host_text(state, language))};
}

}  // namespace

Tray::Tray(Shell& shell, std::unique_ptr<TrayBackend> backend) : shell_(shell), backend_(std::move(backend)) {}

Tray::~Tray() {
  // The listeners capture this, so they are removed here, before the members they use are
  // destroyed.
  for (const auto id : listeners_) shell_.events().unlisten(id);
  if (!listeners_.empty()) shell_.events().flush();
}

std::shared_ptr<TrayMenuItem> Tray::labelled(const char* id, Text text, bool enabled) {
  return TrayMenuItem::normal(id, std::string(host_text(text, language_.load())), backend_.get(), enabled);
}

void Tray::build(TrayIconSpec icon) {
  using namespace tray_text;
  TrayBackend* sink = backend_.get();
  const Language language = language_.load();

  // The first labels name both actions, such as "Play/Pause"; the first event from the interface
  // brings the exact one.
  auto play = labelled(kTogglePlayId, Text::tray_play_pause);
  auto mute = labelled(kToggleMuteId, Text::tray_mute_unmute);
  auto window = labelled(kToggleWindowId, Text::tray_show_window);
  auto quit = labelled(kQuitId, Text::tray_quit);
  auto hint = labelled(kPresetEmptyHintId, Text::tray_preset_empty_hint, /*enabled=*/false);
  auto submenu = TrayMenuItem::submenu(std::string(host_text(Text::tray_presets, language)), {hint}, sink);
  auto menu = std::make_shared<TrayMenu>(TrayMenu{{play, mute, window, submenu, TrayMenuItem::separator(), quit}});

  // The handles get their items before the icon is created, because a menu choice or click that
  // follows sets its text through them.
  play_item_->replace(play, Text::tray_play_pause);
  mute_item_->replace(mute, Text::tray_mute_unmute);
  window_item_->replace(window, Text::tray_show_window);
  auto presets_item = new_handle(), hint_item = new_handle(), quit_item = new_handle();
  presets_item->replace(submenu, Text::tray_presets);
  hint_item->replace(hint, Text::tray_preset_empty_hint);
  quit_item->replace(quit, Text::tray_quit);

  if (const Window* main = shell_.window(kMainWindow)) {
    window_item_->set_text(window_text(shown_and_not_minimised(*main, true, false)));
  }

  {
    std::lock_guard lock(audio_.lock);
    icon.tooltip = tooltip_for(audio_.playing, audio_.volume, language);
  }
  backend_->create_icon(icon, menu,
                        TrayHandlers{[this](const std::string& id) { handle_menu_choice(id); },
                                     [this](const TrayClick& click) { handle_tray_click(click); },
                                     [this](bool held) { handle_held(held); }});
  // Set only after create_icon has returned, because refresh_tooltip takes it as leave to call the
  // backend.
  icon_made_ = true;

  listeners_.push_back(shell_.events().listen(kUiPlaying, [this](const std::string& p) { on_playing(p); }));
  listeners_.push_back(shell_.events().listen(kUiVolume, [this](const std::string& p) { on_volume(p); }));

  handles_owner_ = std::make_unique<TrayHandles>(TrayHandles{backend_.get(), play_item_, mute_item_, window_item_,
                                                             std::make_shared<PresetCheckItems>(), presets_item,
                                                             hint_item, quit_item});
  // The release store comes after the TrayHandles object is complete, so a thread that reads the
  // pointer with acquire sees its contents filled in.
  handles_.store(handles_owner_.get(), std::memory_order_release);

  // Registered after the handles are stored: rebuild_tray_menu without them would keep the list
  // but leave the menu as it was.
  listeners_.push_back(shell_.events().listen(kUiPresets, [this](const std::string& p) { rebuild_tray_menu(p); }));
  listeners_.push_back(shell_.events().listen(kUiLanguage, [this](const std::string& p) { on_language(p); }));
}

void Tray::handle_menu_choice(const std::string& item_id) {
  using namespace tray_text;
  // "preset_2" chooses index 2. The hint's id has the same prefix but no number, so it parses to
  // none and does nothing, as do unknown ids.
  if (item_id.starts_with(kPresetIdPrefix)) {
    if (const auto index = parse_preset_item_id(item_id)) preset_choice(*index);
  } else if (item_id == kQuitId) {
    shell_.exit(0);
  } else if (item_id == kTogglePlayId) {
    play_toggle();
  } else if (item_id == kToggleMuteId) {
    mute_toggle();
  } else if (item_id == kToggleWindowId) {
    toggle_main_window();
  }
}

void Tray::handle_tray_click(const TrayClick& click) {
  // One click brings both a press and a release; acting on both would toggle the window twice.
  if (click.button == MouseButton::Left && click.phase == ClickPhase::Release) toggle_main_window();
}

void Tray::toggle_main_window() {
  Window* window = shell_.window(kMainWindow);
  if (!window) return;
  // A minimised window may still report itself visible, so it is asked about separately; otherwise
  // a click would hide it instead of bringing it back.
  const bool needs_showing = !window->is_visible().value_or(false) || window->is_minimised().value_or(false);
  if (needs_showing) {
    window->show();
    window->unminimise();
    window->focus();
    window_item_->set_text(Text::tray_hide_window);
  } else {
    window->hide();
    window_item_->set_text(Text::tray_show_window);
  }
}

void Tray::handle_held(bool held) {
  icon_held_ = held;
  if (held) return;
  Window* window = shell_.window(kMainWindow);
  // With no icon to click, a hidden window would be out of the user's reach, so it is brought
  // back. If its visibility is unknown it is left alone.
  if (!window || window->is_visible().value_or(true)) return;
  // Minimised first, so that it appears in the taskbar without covering the screen.
  window->minimise();
  window->show();
}

void Tray::refresh_window_item() {
  // Here a failed visibility question means "show", a failed minimised question "hide".
  const Window* window = shell_.window(kMainWindow);
  const bool shown = window && shown_and_not_minimised(*window, false, false);
  TrayHandles* tray = handles();
  if (!tray) return;
  tray->window_item->set_text(window_text(shown));
}

void Tray::preset_choice(std::size_t index) {
  TrayHandles* tray = handles();
  if (!tray) return;
  // presets_.lock is taken before the items' lock. Code that needs both must keep this order, or
  // two threads could each wait for the other.
  std::lock_guard presets_lock(presets_.lock);
  if (index >= presets_.presets.size()) return;
  const std::string id = presets_.presets[index].id;
  presets_.selected_id = id;
  std::lock_guard items_lock(tray->preset_items->lock);
  const auto& items = tray->preset_items->items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Every item is set again, so the old mark goes as the new one appears. The bound matters
    // because rebuild_tray_menu stores the new list before it replaces the items: with four items
    // shown and three presets stored, the fourth is simply unmarked.
    const bool marked = i < presets_.presets.size() && presets_.presets[i].id == id;
    items[i]->set_checked(marked);
  }
  emit_to_interface(kTrayLoadPreset, json_text(id));
}

// The play item always plays or pauses, whether or not a preset is selected: reloading
// the selected preset instead would leave "Pause" unable to pause, and do nothing at all
// once that preset is deleted.
void Tray::play_toggle() {
  bool playing;
  {
    std::lock_guard lock(audio_.lock);
    audio_.playing = !audio_.playing;
    // Copied under the lock, so the item's text and the event report the same state even if
    // on_playing changes it meanwhile.
    playing = audio_.playing;
    refresh_tooltip();
  }
  play_item_->set_text(play_text(playing));
  emit_to_interface(kTraySetPlaying, json_text(playing));
}

void Tray::mute_toggle() {
  double volume;
  {
    std::lock_guard lock(audio_.lock);
    // Muting at 0.6 stores 0.6 as the last audible volume and sets 0.0; the next call finds the
    // volume muted and sends 0.6 again.
    if (is_muted(audio_.volume)) {
      audio_.volume = audio_.last_audible_volume;
    } else {
      audio_.last_audible_volume = audio_.volume;
      audio_.volume = 0.0;
    }
    volume = audio_.volume;
  }
  // The item's text follows when the interface reports the new volume.
  emit_to_interface(kTraySetVolume, json_text(volume));
}

void Tray::on_playing(const std::string& payload_json) {
  const bool playing = parse_ui_flag(payload_json);
  std::lock_guard lock(audio_.lock);
  audio_.playing = playing;
  // The text is set while the lock is held, so two events handled at once cannot leave the label
  // of one with the state of the other.
  if (TrayHandles* tray = handles()) tray->play_item->set_text(play_text(playing));
  refresh_tooltip();
}

void Tray::on_volume(const std::string& payload_json) {
  const double volume = parse_ui_volume(payload_json);
  std::lock_guard lock(audio_.lock);
  audio_.volume = volume;
  // A muted volume is not remembered, so unmuting from the tray returns to the last level that
  // could be heard.
  if (!is_muted(volume)) audio_.last_audible_volume = volume;
  if (TrayHandles* tray = handles()) tray->mute_item->set_text(mute_text(volume));
  refresh_tooltip();
}

void Tray::rebuild_tray_menu(const std::string& payload_json) {
  using namespace tray_text;
  const auto payload = parse_ui_presets_payload(payload_json);
  // A payload that cannot be read leaves both the stored list and the menu untouched.
  if (!payload) return;
  {
    std::lock_guard lock(presets_.lock);
    presets_.presets = payload->presets;
    // The interface marks the preset the mix still is, or none once the mix has changed.
    presets_.selected_id = payload->selected_id;
  }
  TrayHandles* tray = handles();
  if (!tray) return;

  const std::optional<std::string> selection = payload->selected_id;

  // The interface sends each list a few times over; one as long as the shown list only
  // renames and marks the shown items. A new menu gives every item a new id on the desktop,
  // so a click made on the menu open at that moment would be lost.
  if (refresh_shown_presets(*tray->preset_items, payload->presets, selection)) return;

  Text play_label, mute_label, window_label;
  {
    std::lock_guard lock(audio_.lock);
    play_label = play_text(audio_.playing);
    mute_label = mute_text(audio_.volume);
    const Window* main = shell_.window(kMainWindow);
    window_label = window_text(!main || shown_and_not_minimised(*main, true, false));
  }

  TrayBackend* sink = backend_.get();
  const Language language = language_.load();
  auto play = labelled(kTogglePlayId, play_label);
  auto mute = labelled(kToggleMuteId, mute_label);
  auto window = labelled(kToggleWindowId, window_label);
  auto quit = labelled(kQuitId, Text::tray_quit);
  const std::string presets_label(host_text(Text::tray_presets, language));

  std::shared_ptr<TrayMenuItem> submenu;
  std::shared_ptr<TrayMenuItem> hint;
  const auto& presets = payload->presets;
  if (!presets.empty()) {
    std::vector<std::shared_ptr<TrayMenuItem>> checks;
    checks.reserve(presets.size());
    // The id holds the position in the list, which is how preset_choice finds the preset again;
    // the mark goes by the preset's own id.
    for (std::size_t i = 0; i < presets.size(); ++i)
      checks.push_back(TrayMenuItem::check(preset_item_id(i), presets[i].name, selection == presets[i].id, sink));
    {
      std::lock_guard lock(tray->preset_items->lock);
      // The list is copied here and moved into the submenu below. Both hold pointers to the same
      // items, so a later set_checked reaches the menu on show.
      tray->preset_items->items = checks;
    }
    submenu = TrayMenuItem::submenu(presets_label, std::move(checks), sink);
  } else {
    hint = labelled(kPresetEmptyHintId, Text::tray_preset_empty_hint, /*enabled=*/false);
    submenu = TrayMenuItem::submenu(presets_label, {hint}, sink);
  }
  auto menu = std::make_shared<TrayMenu>(TrayMenu{{play, mute, window, submenu, TrayMenuItem::separator(), quit}});

  tray->tray->set_menu(menu);
  tray->play_item->replace(play, play_label);
  tray->mute_item->replace(mute, mute_label);
  tray->window_item->replace(window, window_label);
  tray->presets_item->replace(submenu, Text::tray_presets);
  tray->quit_item->replace(quit, Text::tray_quit);
  if (hint) tray->hint_item->replace(hint, Text::tray_preset_empty_hint);
  else tray->hint_item->clear();
  if (presets.empty()) {
    std::lock_guard lock(tray->preset_items->lock);
    // Without this, going from three presets to none and back to three would match the old length,
    // and refresh_shown_presets would rename items that are no longer in the menu.
    tray->preset_items->items.clear();
  }
}

void Tray::on_language(const std::string& payload_json) {
  const auto language = parse_language_payload(payload_json);
  if (!language || *language == language_.load()) return;
  // Held to the end because refresh_tooltip reads audio_. The language is stored before the items
  // are relabelled, and preset names stay as they are, being the user's own.
  std::lock_guard lock(audio_.lock);
  language_ = *language;
  if (TrayHandles* tray = handles()) {
    for (const auto& item : {tray->play_item, tray->mute_item, tray->window_item, tray->presets_item, tray->hint_item,
                             tray->quit_item})
      item->relabel();
  }
  refresh_tooltip();
}

Tray::AudioSnapshot Tray::audio_state() {
  std::lock_guard lock(audio_.lock);
  // The three values are copied under one lock, so they belong to the same moment.
  return {audio_.volume, audio_.last_audible_volume, audio_.playing};
}

std::optional<std::string> Tray::selected_preset() {
  std::lock_guard lock(presets_.lock);
  return presets_.selected_id;
}

// Reads audio_ without locking, so the caller must hold audio_.lock, as play_toggle, on_playing,
// on_volume and on_language do.
void Tray::refresh_tooltip() {
  // Before the icon exists its spec carries the tooltip.
  if (icon_made_) backend_->set_tooltip(tooltip_for(audio_.playing, audio_.volume, language_.load()));
}

void Tray::emit_to_interface(const char* event, const std::string& payload_json) {
  // Without a main window the event is dropped, not kept for later; the state changed by the
  // caller stays changed.
  if (shell_.window(kMainWindow)) shell_.events().emit(event, payload_json);
}

}  // namespace sonvale
