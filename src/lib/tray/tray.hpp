#pragma once
// The tray icon and its menu, with the host's copy of the interface's state.
namespace sonvale {

class Shell;

/// Start-up step run once the main window exists. Throws std::runtime_error with a
/// description when the tray cannot be built; the program then stops.
void build_tray(Shell& shell);

/// Brings the tray's window item in line with the main window (run on window events).
/// Does nothing before the tray exists.
void refresh_window_item(Shell& shell);

/// Whether a tray on the desktop holds the icon now; false before the tray exists.
bool tray_holds_icon(Shell& shell);

/// Acts as if the user chose the tray menu item `item_id`. Does nothing before the tray
/// exists. Runs on the event loop.
void choose_tray_item(Shell& shell, const char* item_id);

}  // namespace sonvale
