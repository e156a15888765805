#pragma once
// Every text the host shows, in the language it speaks now. The program starts in the
// language the system prefers (use_system_language) and follows the page's once the page
// says which it speaks. Texts with parts filled in name them {0}, {1}… in each language's
// own order.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "texts/languages.hpp"

namespace sonvale {

enum class Text : std::size_t {
  // The window, the media player's title when no preset names what plays.
  window_title,
  // The tray's menu and its icon's tooltip.
  tray_play_pause,
  tray_play,
  tray_pause,
  tray_mute_unmute,
  tray_mute,
  tray_unmute,
  tray_show_window,
  tray_hide_window,
  tray_presets,
  tray_preset_empty_hint,
  tray_quit,
  tray_tooltip_playing,
  tray_tooltip_playing_muted,
  tray_tooltip_paused,
  // A later start that finds the data folder in use.
  already_running,
  dialog_close,
  // --help; {0} the program's name, {1} its version.
  command_line_help,
  // The sound pack's download.
  download_refused,
  download_unreachable,
  download_cut,
  download_stalled,
  download_certificate,
  download_cancelled,
  download_failed,
  download_status,     // {0} the status code, {1} its reason phrase
  download_too_large,  // {0} the limit
  // Unpacking the sound pack.
  unpack_not_zip,
  unpack_unsupported,
  unpack_damaged,
  unpack_cannot_save,  // {0} the data folder
  archive_unsafe_path,
  archive_overlapping_entries,
  archive_too_large,  // {0} the limit
  archive_no_space,   // {0} needed, {1} available
  size_bytes,         // the unit of sizes below a KiB
  // Why the disk refused, and how a reason follows a sentence.
  reason_no_permission,
  reason_read_only_disk,
  reason_full_disk,
  reason_after_sentence,  // {0} the reason
  // The stores.
  store_save_failed,  // {0} the folder
  store_load_failed,  // {0} the file
  // The user's own sounds.
  my_sound_cannot_copy,  // {0} the file's name, {1} the system's text
  my_sound_not_audio,    // {0} the file's name
  my_sound_too_large,    // {0} the file's name
  my_sound_invalid_name,
  unknown_data_dir,
  no_file_dialog,
  // The desktop's dialog for choosing audio files.
  chooser_title,
  chooser_accept,
  chooser_cancel,
  chooser_audio_files,
  chooser_all_files,
  // Windows: the web engine cannot start.
  engine_loader_missing,
  engine_cannot_start,
  engine_too_old,  // {0} the installed runtime's version
  engine_missing,
  engine_where_to_get,
  engine_error_code,  // {0} the code
  count
};

inline constexpr std::size_t kTextCount = static_cast<std::size_t>(Text::count);

/// The language the host speaks now. Callable from any thread.
Language host_language();
/// Speaks `language` from now on: texts made later are in it. Callable from any thread.
void set_host_language(Language language);
/// Speaks the language the system prefers (language_for(system_languages())).
void use_system_language();

/// The text in `language`, or in the host's language now.
std::string_view host_text(Text key, Language language);
std::string_view host_text(Text key);

/// `pattern` with each {N} replaced by values[N]; values are not searched again. A {N}
/// beyond the values stays as it is.
std::string fill_text(std::string_view pattern, std::initializer_list<std::string_view> values);

/// The text in the host's language now, filled.
inline std::string host_text(Text key, std::initializer_list<std::string_view> values) {
  return fill_text(host_text(key), values);
}

}  // namespace sonvale
