#pragma once
// The tray on Linux desktops: a StatusNotifierItem with a dbusmenu menu where a
// StatusNotifierWatcher runs, an XEmbed tray icon where none does, switching as the
// watcher comes and goes.
#include <memory>

#include "tray/tray_backend.hpp"

namespace sonvale::gtk {

std::unique_ptr<TrayBackend> make_linux_tray_backend();

}  // namespace sonvale::gtk
