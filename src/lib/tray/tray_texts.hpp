#pragma once
// The tray menu's item ids. The texts the user reads are the host's (texts/host_texts.hpp).
namespace sonvale::tray_text {

inline constexpr const char* kTrayId = "sonvale_tray";

inline constexpr const char* kTogglePlayId = "toggle_play";
inline constexpr const char* kToggleMuteId = "toggle_mute";
inline constexpr const char* kToggleWindowId = "toggle_window";
inline constexpr const char* kQuitId = "quit";
// This id also starts with kPresetIdPrefix, so matching the prefix alone is not enough to
// recognise a preset.
inline constexpr const char* kPresetEmptyHintId = "preset_empty_hint";
inline constexpr const char* kPresetIdPrefix = "preset_";

// The icon's tooltip: the program's name, then whether it plays.
inline constexpr const char* kTooltipTitle = "Sonvale";

}  // namespace sonvale::tray_text
