#pragma once
#include "shell.hpp"

namespace sonvale {

/// Shows the main window, restores it from minimised and gives it the keyboard focus,
/// then brings the tray's window item in line. Does nothing without the window.
void bring_back_main_window(Shell& shell);

/// The handler of requests from outside the program: a second start or the desktop
/// entry's "show window" action shows the window; its "play/pause" acts as the tray's
/// play item.
void handle_app_request(Shell& shell, AppRequest request);

}  // namespace sonvale
