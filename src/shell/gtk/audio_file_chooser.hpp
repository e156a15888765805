#pragma once
#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace sonvale::gtk {

/// Shows the desktop's own dialog for opening audio files (the portal's where the
/// desktop has one, GTK's own elsewhere), modal over `parent`, and passes the chosen
/// files to `done`: none when the user cancels. Call on the event loop.
void choose_audio_files(GtkWindow* parent, std::function<void(std::vector<std::filesystem::path>)> done);

/// The local files of a drop's "text/uri-list" data, in order; other addresses are left out.
std::vector<std::filesystem::path> dropped_local_files(GtkSelectionData* data);

}  // namespace sonvale::gtk
