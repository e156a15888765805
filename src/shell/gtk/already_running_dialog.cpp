#include "already_running_dialog.hpp"

#include <gtk/gtk.h>

#include "app/data_dir_claim.hpp"

namespace sonvale::gtk {

void show_already_running_dialog() {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_CLOSE, "%s",
                                             kAlreadyRunningText);
  // Titled too, so that the window switcher (and a test) tells it by name.
  gtk_window_set_title(GTK_WINDOW(dialog), kAlreadyRunningText);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace sonvale::gtk
