/*
 * Shows an icon in an XEmbed tray through GtkStatusIcon and passes its mouse events and its
 * embedding state to two callbacks. The icon starts hidden and without a tooltip. Showing it is
 * only a request: whether a tray has taken it in is reported later through on_embedded.
 */
#include "xembed_tray_icon.hpp"

#include <stdexcept>

// GtkStatusIcon is deprecated in GTK 3 but remains the way to reach an XEmbed tray.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace sonvale::gtk {

// The menu pointer is kept without taking a reference, so the caller must keep the menu alive as
// long as this icon. The signals are connected last, so the setup calls before them reach no
// callback.
XembedTrayIcon::XembedTrayIcon(GdkPixbuf* image, const char* name, const char* title, GtkMenu* menu,
                               std::function<void(const TrayClick&)> on_click, std::function<void(bool)> on_embedded)
    : icon_(gtk_status_icon_new_from_pixbuf(image)),
      menu_(menu),
      on_click_(std::move(on_click)),
      on_embedded_(std::move(on_embedded)) {
  if (!icon_) throw std::runtime_error("cannot create the tray icon");
  gtk_status_icon_set_name(icon_, name);
  gtk_status_icon_set_title(icon_, title);
  gtk_status_icon_set_has_tooltip(icon_, FALSE);
  gtk_status_icon_set_visible(icon_, FALSE);
  g_signal_connect(icon_, "button-press-event", G_CALLBACK(on_button), this);
  g_signal_connect(icon_, "button-release-event", G_CALLBACK(on_button), this);
  g_signal_connect(icon_, "popup-menu", G_CALLBACK(on_popup_menu), this);
  g_signal_connect(icon_, "notify::embedded", G_CALLBACK(on_embedded_changed), this);
}

XembedTrayIcon::~XembedTrayIcon() {
  // Other holders may keep the GTK object alive past the unref, and its signals would then reach a
  // destroyed object.
  g_signal_handlers_disconnect_by_data(icon_, this);
  g_object_unref(icon_);
}

void XembedTrayIcon::set_visible(bool visible) { gtk_status_icon_set_visible(icon_, visible); }

void XembedTrayIcon::set_tooltip(const TrayTooltip& tooltip) {
  if (tooltip.title.empty() && tooltip.text.empty()) {
    gtk_status_icon_set_has_tooltip(icon_, FALSE);
    return;
  }
  // The texts are escaped, so a title such as "Rain & Wind" shows as written instead of breaking
  // the markup.
  gchar* markup = g_markup_printf_escaped("<b>%s</b>\n%s", tooltip.title.c_str(), tooltip.text.c_str());
  // This also turns has-tooltip back on after an empty tooltip had switched it off.
  gtk_status_icon_set_tooltip_markup(icon_, markup);
  g_free(markup);
}

// Serves both button signals. GDK sends the plain events of a double click too, so on_click sees
// Press, Release, Press, DoublePress, Release; a third quick press adds another Press and
// DoublePress. Buttons beyond the third arrive as Other.
gboolean XembedTrayIcon::on_button(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  MouseButton button = MouseButton::Other;
  switch (event->button) {
    case 1: button = MouseButton::Left; break;
    case 2: button = MouseButton::Middle; break;
    case 3: button = MouseButton::Right; break;
    default: break;
  }
  ClickPhase phase = ClickPhase::Press;
  if (event->type == GDK_BUTTON_RELEASE)
    phase = ClickPhase::Release;
  else if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS)
    phase = ClickPhase::DoublePress;
  static_cast<XembedTrayIcon*>(self)->on_click_({button, phase});
  return FALSE;  // let GtkStatusIcon go on, so that a right click still opens the menu
}

void XembedTrayIcon::on_popup_menu(GtkStatusIcon* icon, guint button, guint time, gpointer self) {
  // The icon is passed as the data of the position function, which places the menu next to it.
  gtk_menu_popup(static_cast<XembedTrayIcon*>(self)->menu_, nullptr, nullptr, gtk_status_icon_position_menu, icon,
                 button, time);
}

// The notification says only that the property changed, so the state is read from the icon.
void XembedTrayIcon::on_embedded_changed(GObject* icon, GParamSpec*, gpointer self) {
  static_cast<XembedTrayIcon*>(self)->on_embedded_(gtk_status_icon_is_embedded(GTK_STATUS_ICON(icon)));
}

}  // namespace sonvale::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
