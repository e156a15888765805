#pragma once
// The old-style tray icon (XEmbed system tray, GtkStatusIcon) for desktops without a
// StatusNotifierWatcher. Event loop only.
#include <gtk/gtk.h>

#include <functional>

#include "tray/tray_backend.hpp"

namespace sonvale::gtk {

class XembedTrayIcon {
 public:
  /// `menu` opens on a right click; every mouse event is also reported to `on_click`;
  /// `on_embedded` learns whenever a tray takes the icon in or lets it go.
  XembedTrayIcon(GdkPixbuf* image, const char* name, const char* title, GtkMenu* menu,
                 std::function<void(const TrayClick&)> on_click, std::function<void(bool)> on_embedded);
  ~XembedTrayIcon();
  XembedTrayIcon(const XembedTrayIcon&) = delete;
  XembedTrayIcon& operator=(const XembedTrayIcon&) = delete;

  void set_visible(bool visible);
  /// The title in bold over the text; an empty tooltip shows none.
  void set_tooltip(const TrayTooltip& tooltip);

 private:
  static gboolean on_button(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  static void on_popup_menu(GtkStatusIcon* icon, guint button, guint time, gpointer self);
  static void on_embedded_changed(GObject* icon, GParamSpec*, gpointer self);

  GtkStatusIcon* icon_;
  GtkMenu* menu_;
  std::function<void(const TrayClick&)> on_click_;
  std::function<void(bool)> on_embedded_;
};

}  // namespace sonvale::gtk
