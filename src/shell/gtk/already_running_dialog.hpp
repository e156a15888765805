#pragma once
// What a later program shows before it ends when another one holds the data folder.
namespace sonvale::gtk {

/// Shows "Sonvale is already running" (in the host's language) in a dialog and returns once the user has closed it.
void show_already_running_dialog();

}  // namespace sonvale::gtk
