#pragma once
// The tray on Linux desktops: a StatusNotifierItem with a dbusmenu menu where a
// StatusNotifierWatcher runs with a host that shows it, an XEmbed tray icon where none
// does, switching as the watcher and its host come and go.
#include <memory>

#include "tray/tray_backend.hpp"

namespace sonvale::gtk {

std::unique_ptr<TrayBackend> make_linux_tray_backend();

}  // namespace sonvale::gtk
