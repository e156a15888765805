#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonvale {

// Event names between the host (its tray, its sound pack, its window) and the interface.
inline constexpr const char* kTraySetPlaying = "tray://set_playing";
inline constexpr const char* kTraySetVolume = "tray://set_volume";
inline constexpr const char* kTrayLoadPreset = "tray://load_preset";
inline constexpr const char* kUiPlaying = "ui://playing";
inline constexpr const char* kUiVolume = "ui://volume";
inline constexpr const char* kUiPresets = "ui://presets";
inline constexpr const char* kUiMixEmpty = "ui://mix_empty";
// Payload: the id of the preset the mix still is (its sounds at its volumes), or null.
inline constexpr const char* kUiMixPreset = "ui://mix_preset";
// Payload: "zh" or "en", the language the page speaks; the host's texts follow it.
inline constexpr const char* kUiLanguage = "ui://language";
inline constexpr const char* kSoundsDownloadProgress = "sounds://download_progress";
// Payload: true while the window is wholly hidden behind others, false once in sight again.
inline constexpr const char* kWindowCovered = "window://covered";

/// One preset as the tray menu sees it.
struct PresetItem {
  std::string id;
  std::string name;
  bool operator==(const PresetItem&) const = default;
};

/// The payload of "ui://presets".
struct UiPresetsPayload {
  std::vector<PresetItem> presets;
  std::optional<std::string> selected_id;  // absent and null read the same
};

/// Reads a "ui://presets" payload. None when it is not valid as a whole: not an object,
/// "presets" missing or not an array, an item that is not an object or lacks a string
/// "id" or "name", or a "selectedId" that is neither a string nor null. Other members
/// are ignored.
std::optional<UiPresetsPayload> parse_ui_presets_payload(std::string_view json_text);

/// Reads a boolean payload ("ui://playing", "ui://mix_empty"): only the JSON text "true"
/// is true.
bool parse_ui_flag(std::string_view json_text);

/// Reads a "ui://mix_preset" payload: a JSON string is a preset id; anything else is none.
std::optional<std::string> parse_ui_preset_id(std::string_view json_text);

/// Reads a "ui://volume" payload: a JSON number clamped to 0..1, or 0.6 when it is none.
double parse_ui_volume(std::string_view json_text);

}  // namespace sonvale
