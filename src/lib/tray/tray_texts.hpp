/*
 * Compile-time strings only, declared inline so that all files including the header share one
 * definition. Ids are ASCII for code to compare, apart from the displayed wording, which can
 * therefore change without breaking a comparison.
 */
#pragma once
// The tray menu's item ids and the texts the user reads.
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

inline constexpr const char* kPlayPause = "播放/暂停";
inline constexpr const char* kPlay = "播放";
inline constexpr const char* kPause = "暂停";
inline constexpr const char* kMuteUnmute = "静音/取消静音";
inline constexpr const char* kMute = "静音";
inline constexpr const char* kUnmute = "取消静音";
inline constexpr const char* kShowWindow = "显示窗口";
inline constexpr const char* kHideWindow = "隐藏窗口";
inline constexpr const char* kPresets = "预设";
inline constexpr const char* kPresetEmptyHint = "请先创建预设";
inline constexpr const char* kQuit = "退出";

// The icon's tooltip: the program's name, then whether it plays.
inline constexpr const char* kTooltipTitle = "Sonvale";
inline constexpr const char* kTooltipPlaying = "正在播放";
inline constexpr const char* kTooltipPlayingMuted = "正在播放（已静音）";
// Unlike the playing state, the paused one has no separate muted text.
inline constexpr const char* kTooltipPaused = "已暂停";

}  // namespace sonvale::tray_text
