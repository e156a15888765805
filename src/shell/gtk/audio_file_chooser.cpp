/*
 * Turns what the user picks or drops into local filesystem paths. Picking is asynchronous:
 * choose_audio_files shows the dialog and returns, and the response handler later gathers the
 * paths, releases the dialog and calls done. A drop is read at once from its selection data.
 * Either way, entries without a local path are skipped, so the result can be shorter than the
 * selection, or empty.
 */
#include "audio_file_chooser.hpp"

#include <string>

#include "texts/host_texts.hpp"

namespace sonvale::gtk {
namespace {

// Lives on the heap because the response arrives after choose_audio_files has returned. It holds
// the dialog's only owning reference here, which on_response gives up.
struct PendingChoice {
  GtkFileChooserNative* dialog;
  std::function<void(std::vector<std::filesystem::path>)> done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingChoice*>(data);
  std::vector<std::filesystem::path> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
    for (GSList* item = files; item; item = item->next) {
      // Files the desktop cannot give a local path for (a phone, a network place
      // without a mount) are left out: the host reads files, not addresses.
      if (char* path = g_file_get_path(G_FILE(item->data))) {
        chosen.emplace_back(path);
        g_free(path);
      }
    }
    g_slist_free_full(files, g_object_unref);
  }
  // Moved out first, since pending is deleted before the call. Running done last means it can open
  // another chooser with nothing left over from this one.
  auto done = std::move(pending->done);
  g_object_unref(pending->dialog);
  delete pending;
  done(std::move(chosen));
}

}  // namespace

void choose_audio_files(GtkWindow* parent, std::function<void(std::vector<std::filesystem::path>)> done) {
  // The dialog would add what it opens to the desktop's recent files: Sonvale writes
  // nothing outside its own folder.
  g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
  const auto text = [](Text key) { return std::string(host_text(key)); };
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(text(Text::chooser_title).c_str(), parent, GTK_FILE_CHOOSER_ACTION_OPEN,
                                  text(Text::chooser_accept).c_str(), text(Text::chooser_cancel).c_str());
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  GtkFileFilter* audio = gtk_file_filter_new();
  gtk_file_filter_set_name(audio, text(Text::chooser_audio_files).c_str());
  gtk_file_filter_add_mime_type(audio, "audio/*");
  gtk_file_chooser_add_filter(chooser, audio);
  // Lets the user reach recordings whose MIME type the desktop does not report as audio.
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, text(Text::chooser_all_files).c_str());
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(chooser, all);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  auto* pending = new PendingChoice{dialog, std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

std::vector<std::filesystem::path> dropped_local_files(GtkSelectionData* data) {
  std::vector<std::filesystem::path> files;
  gchar** uris = gtk_selection_data_get_uris(data);
  // Null means the selection holds no URI list, which gives an empty result.
  if (!uris) return files;
  for (gchar** uri = uris; *uri; ++uri) {
    if (char* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
      files.emplace_back(path);
      g_free(path);
    }
  }
  g_strfreev(uris);
  return files;
}

}  // namespace sonvale::gtk
