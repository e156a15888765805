/*
 * Builds the Chinese and the English table of texts during compilation, so a lookup at run time is
 * a plain array read. Each language is written as a list of entries, and make_table places every
 * text at the numeric value of its key, so the order of a list has no effect on the result. Both
 * lists go through the same checks, and a key newly counted by kTextCount needs an entry in each
 * before the program builds again.
 */
#pragma once
// The host's texts, one table per language. Each table is written as key-text pairs and
// checked while it compiles: a key left out, given twice or given an empty text stops
// the build.
#include <array>
#include <string_view>

#include "texts/host_texts.hpp"

namespace sonvale::text_tables {

using Table = std::array<std::string_view, kTextCount>;

// Keeps a text beside its key, so that its place in the list carries no meaning. The view does not
// own its characters; the lists below give it string literals, which live as long as the program.
struct Entry {
  Text key;
  std::string_view text;
};

// N is taken from the array, so no count is written by hand. In a consteval function a throw that
// is reached never becomes an exception at run time: the call stops being a constant expression
// and the compiler refuses it. As repeats and gaps are both refused, a list that passes has
// exactly kTextCount entries.
template <std::size_t N>
consteval Table make_table(const Entry (&entries)[N]) {
  Table table{};
  // Records which keys have been filled. With three keys, 0 to 2, the list 0, 2, 2 stops at its
  // third entry because given[2] is already true; the list 0, 2 gets through the first loop and
  // stops in the second at given[1].
  std::array<bool, kTextCount> given{};
  for (const Entry& entry : entries) {
    const auto index = static_cast<std::size_t>(entry.key);
    // Must come before index is used, as both arrays end at kTextCount - 1. A negative key would
    // become a huge number in the cast and be caught here too.
    if (index >= kTextCount) throw "a key past the last";
    if (given[index]) throw "a key given twice";
    // Without this check a blank text would still count as given.
    if (entry.text.empty()) throw "an empty text";
    given[index] = true;
    table[index] = entry.text;
  }
  // Has to wait until the whole list is read, since a key not seen so far may still follow.
  for (const bool present : given)
    if (!present) throw "a key without its text";
  return table;
}

// Marks such as {0} are ordinary characters to make_table, so a mark changed here has to be
// matched by hand in the English list.
inline constexpr Entry kChineseEntries[] = {
    {Text::window_title, "Sonvale 环境音"},
    {Text::tray_play_pause, "播放/暂停"},
    {Text::tray_play, "播放"},
    {Text::tray_pause, "暂停"},
    {Text::tray_mute_unmute, "静音/取消静音"},
    {Text::tray_mute, "静音"},
    {Text::tray_unmute, "取消静音"},
    {Text::tray_show_window, "显示窗口"},
    {Text::tray_hide_window, "隐藏窗口"},
    {Text::tray_presets, "预设"},
    {Text::tray_preset_empty_hint, "请先创建预设"},
    {Text::tray_quit, "退出"},
    {Text::tray_tooltip_playing, "正在播放"},
    {Text::tray_tooltip_playing_muted, "正在播放（已静音）"},
    {Text::tray_tooltip_paused, "已暂停"},
    {Text::already_running, "Sonvale 已在运行"},
    {Text::dialog_close, "关闭"},
    {Text::command_line_help,
     "用法：sonvale [选项]\n\n"
     "{0} {1}，环境音混音器。不带选项时打开窗口；已在运行时显示它的窗口。\n\n"
     "选项：\n"
     "  --show-window   显示正在运行的 Sonvale 的窗口\n"
     "  --play-pause    播放或暂停正在运行的 Sonvale 的混音\n"
     "  --version       显示版本后退出\n"
     "  -h, --help      显示本帮助后退出\n\n"
     "窗口里的按键：空格 播放/暂停，Ctrl+W 关闭窗口，Ctrl+Q 退出。\n"
     "详见 man sonvale。\n"},
    {Text::download_refused, "下载服务器拒绝了连接，请稍后重试。"},
    {Text::download_unreachable, "无法连接到下载服务器，请检查网络连接。"},
    {Text::download_cut, "下载时连接中断，请重试。"},
    {Text::download_stalled, "下载停滞：服务器长时间没有发来数据，请重试。"},
    {Text::download_certificate, "无法验证下载服务器的证书，为安全起见已停止下载。"},
    {Text::download_cancelled, "下载已取消。"},
    {Text::download_failed, "下载失败。"},
    {Text::download_status, "下载失败: HTTP {0} {1}"},
    {Text::download_too_large, "下载失败: 声音包大于 {0} 的上限"},
    {Text::unpack_not_zip, "下载的文件不是 ZIP 压缩包，无法安装。"},
    {Text::unpack_unsupported, "声音包使用了不支持的压缩方式，无法安装。"},
    {Text::unpack_damaged, "声音包已损坏，请重试。"},
    {Text::unpack_cannot_save, "无法保存声音包：{0}"},
    {Text::archive_unsafe_path, "压缩包路径非法"},
    {Text::archive_overlapping_entries, "压缩包条目重叠"},
    {Text::archive_too_large, "压缩包解压后大于 {0} 的上限"},
    {Text::archive_no_space, "磁盘空间不足: 解压需要 {0}, 可用 {1}"},
    {Text::size_bytes, "字节"},
    {Text::reason_no_permission, "权限不足"},
    {Text::reason_read_only_disk, "磁盘为只读"},
    {Text::reason_full_disk, "磁盘已满"},
    {Text::reason_after_sentence, "（{0}）"},
    {Text::store_save_failed, "无法保存更改：{0}"},
    {Text::store_load_failed, "无法读取 {0}"},
    {Text::my_sound_cannot_copy, "无法复制：{0}（{1}）"},
    {Text::my_sound_not_audio, "不是音频文件：{0}"},
    {Text::my_sound_too_large, "文件过大：{0}"},
    {Text::my_sound_invalid_name, "无效的文件名"},
    {Text::unknown_data_dir, "无法确定数据目录"},
    {Text::no_file_dialog, "这个系统上的 Sonvale 还不能打开文件对话框"},
    {Text::chooser_title, "添加声音"},
    {Text::chooser_accept, "添加"},
    {Text::chooser_cancel, "取消"},
    {Text::chooser_audio_files, "音频文件"},
    {Text::chooser_all_files, "所有文件"},
    {Text::engine_loader_missing, "Sonvale 的安装不完整：程序旁缺少 WebView2Loader.dll。\n\n请重新安装 Sonvale。"},
    {Text::engine_cannot_start, "Sonvale 无法启动 Microsoft Edge WebView2 运行时，界面无法显示。"},
    {Text::engine_too_old, "这台电脑上的 Microsoft Edge WebView2 运行时（版本 {0}）太旧，Sonvale 无法用它显示界面，需要更新。"},
    {Text::engine_missing, "Sonvale 需要 Microsoft Edge WebView2 运行时来显示界面，但这台电脑上没有安装它。"},
    {Text::engine_where_to_get, "\n\n请从微软官方地址下载并安装 WebView2 运行时，然后重新打开 Sonvale：\n"},
    {Text::engine_error_code, "\n\n错误代码：{0}"},
};

// Some texts are made to follow another one, so their leading characters matter when they are
// reworded: reason_after_sentence starts with a space here, which the full-width bracket in
// Chinese does not need, and engine_where_to_get and engine_error_code start with a blank line in
// both lists. Where a long text is split, the literals join without a space, so the break needs
// one of its own.
inline constexpr Entry kEnglishEntries[] = {
    {Text::window_title, "Sonvale Ambient Sounds"},
    {Text::tray_play_pause, "Play/Pause"},
    {Text::tray_play, "Play"},
    {Text::tray_pause, "Pause"},
    {Text::tray_mute_unmute, "Mute/Unmute"},
    {Text::tray_mute, "Mute"},
    {Text::tray_unmute, "Unmute"},
    {Text::tray_show_window, "Show Window"},
    {Text::tray_hide_window, "Hide Window"},
    {Text::tray_presets, "Presets"},
    {Text::tray_preset_empty_hint, "Save a preset first"},
    {Text::tray_quit, "Quit"},
    {Text::tray_tooltip_playing, "Playing"},
    {Text::tray_tooltip_playing_muted, "Playing (muted)"},
    {Text::tray_tooltip_paused, "Paused"},
    {Text::already_running, "Sonvale is already running"},
    {Text::dialog_close, "Close"},
    {Text::command_line_help,
     "Usage: sonvale [OPTION]\n\n"
     "{0} {1}, an ambient sound mixer. Without options it opens its window; if it is already running, it "
     "shows that window.\n\n"
     "Options:\n"
     "  --show-window   show the window of the running Sonvale\n"
     "  --play-pause    play or pause the running Sonvale's mix\n"
     "  --version       print the version and exit\n"
     "  -h, --help      print this help and exit\n\n"
     "Keys in the window: Space plays or pauses, Ctrl+W closes the window, Ctrl+Q quits.\n"
     "See man sonvale for more.\n"},
    {Text::download_refused, "The download server refused the connection. Please try again later."},
    {Text::download_unreachable, "Cannot reach the download server. Please check your network connection."},
    {Text::download_cut, "The connection dropped during the download. Please try again."},
    {Text::download_stalled, "The download stalled: the server sent no data for a long time. Please try again."},
    {Text::download_certificate,
     "The download server's certificate could not be verified, so the download was stopped to keep you safe."},
    {Text::download_cancelled, "Download cancelled."},
    {Text::download_failed, "Download failed."},
    {Text::download_status, "Download failed: HTTP {0} {1}"},
    {Text::download_too_large, "Download failed: the sound pack is larger than the {0} limit"},
    {Text::unpack_not_zip, "The downloaded file is not a ZIP archive and cannot be installed."},
    {Text::unpack_unsupported, "The sound pack uses a compression method that is not supported and cannot be installed."},
    {Text::unpack_damaged, "The sound pack is damaged. Please try again."},
    {Text::unpack_cannot_save, "Cannot save the sound pack: {0}"},
    {Text::archive_unsafe_path, "The archive contains an unsafe path"},
    {Text::archive_overlapping_entries, "The archive's entries overlap"},
    {Text::archive_too_large, "The archive unpacks to more than the {0} limit"},
    {Text::archive_no_space, "Not enough disk space: unpacking needs {0}, {1} available"},
    {Text::size_bytes, "bytes"},
    {Text::reason_no_permission, "Permission denied"},
    {Text::reason_read_only_disk, "The disk is read-only"},
    {Text::reason_full_disk, "The disk is full"},
    {Text::reason_after_sentence, " ({0})"},
    {Text::store_save_failed, "Cannot save changes: {0}"},
    {Text::store_load_failed, "Cannot read {0}"},
    {Text::my_sound_cannot_copy, "Cannot copy {0} ({1})"},
    {Text::my_sound_not_audio, "Not an audio file: {0}"},
    {Text::my_sound_too_large, "File too large: {0}"},
    {Text::my_sound_invalid_name, "Invalid file name"},
    {Text::unknown_data_dir, "Cannot determine the data folder"},
    {Text::no_file_dialog, "Sonvale cannot open a file dialog on this system yet"},
    {Text::chooser_title, "Add Sounds"},
    {Text::chooser_accept, "Add"},
    {Text::chooser_cancel, "Cancel"},
    {Text::chooser_audio_files, "Audio Files"},
    {Text::chooser_all_files, "All Files"},
    {Text::engine_loader_missing,
     "Sonvale is not installed completely: WebView2Loader.dll is missing beside the program.\n\n"
     "Please reinstall Sonvale."},
    {Text::engine_cannot_start, "Sonvale cannot start the Microsoft Edge WebView2 Runtime, so it cannot show its window."},
    {Text::engine_too_old,
     "The Microsoft Edge WebView2 Runtime on this computer (version {0}) is too old for Sonvale to show its window "
     "and needs updating."},
    {Text::engine_missing,
     "Sonvale needs the Microsoft Edge WebView2 Runtime to show its window, but it is not installed on this computer."},
    {Text::engine_where_to_get,
     "\n\nDownload and install the WebView2 Runtime from Microsoft's official address, then open Sonvale again:\n"},
    {Text::engine_error_code, "\n\nError code: {0}"},
};

// Being inline, each table is one object shared by all source files that include this header.
inline constexpr Table kChinese = make_table(kChineseEntries);
inline constexpr Table kEnglish = make_table(kEnglishEntries);

}  // namespace sonvale::text_tables
