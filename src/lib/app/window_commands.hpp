#pragma once

namespace sonvale {

class CommandDispatcher;

/// The window's own keys, as host commands: "quit" ends the program as the tray's quit
/// item does, "close_window" closes the main window as its close button does (to the tray,
/// or minimised where no tray holds the icon). Both answer null.
void register_window_commands(CommandDispatcher& commands);

}  // namespace sonvale
