#pragma once
// The tray on Windows: a notification-area icon (Shell_NotifyIconW) with a popup menu,
// added again whenever the taskbar is re-created (Explorer restarted).
#include <memory>

#include "tray/tray_backend.hpp"

namespace sonvale::win32 {

std::unique_ptr<TrayBackend> make_win32_tray_backend();

/// Takes every icon of this program out of the notification area, for good: the program
/// or the session is ending. The process may end without destroying its tray (the backend
/// lives to the end), and Explorer would keep a dead icon until the pointer passes over
/// it. On the event loop's thread.
void remove_tray_icons();

}  // namespace sonvale::win32
