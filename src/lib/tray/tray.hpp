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

}  // namespace sonvale
