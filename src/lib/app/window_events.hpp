#pragma once
#include "shell.hpp"

namespace sonvale {

/// What closing the main window does: hides it while a tray holds the icon and minimises
/// it otherwise, and brings the tray's window item in line.
void put_window_away(Shell& shell, Window& window);

/// The window-event handler of the program: closing hides the window while a tray holds
/// the icon and minimises it otherwise (the close is cancelled by the shell), and every event that can change what the tray's window item
/// should say refreshes it. Returns true when the close must be cancelled.
bool handle_window_event(Shell& shell, Window& window, WindowEvent event);

}  // namespace sonvale
