#include "already_running_dialog.hpp"

#include <gtk/gtk.h>

#include <string>

#include "texts/host_texts.hpp"

namespace sonvale::gtk {
namespace {
constexpr int kDialogWidth = 360;
}  // namespace

void show_already_running_dialog() {
  const std::string text(host_text(Text::already_running));
  // The button is the program's own: GTK's stock one speaks the desktop's language.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
                                             text.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), std::string(host_text(Text::dialog_close)).c_str(), GTK_RESPONSE_CLOSE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  // Titled too, so that the window switcher (and a test) tells it by name; wide enough
  // for a title bar to show the title whole beside its buttons.
  gtk_window_set_title(GTK_WINDOW(dialog), text.c_str());
  gtk_window_set_default_size(GTK_WINDOW(dialog), kDialogWidth, -1);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace sonvale::gtk
