#pragma once
// The tray on Windows: a notification-area icon (Shell_NotifyIconW) with a popup menu,
// added again whenever the taskbar is re-created (Explorer restarted).
#include <memory>

#include "tray/tray_backend.hpp"

namespace sonvale::win32 {

std::unique_ptr<TrayBackend> make_win32_tray_backend();

}  // namespace sonvale::win32
