#pragma once
// The tray icon as a StatusNotifierItem on the session bus (the org.kde.StatusNotifierItem
// interface), registered with the desktop's StatusNotifierWatcher whenever one is on the
// bus. Its menu is the dbusmenu object at `menu_path`. Event loop only.
//
// A watcher alone shows nothing: the icon is shown only while a StatusNotifierHost (a
// panel's tray) is registered with it, which the watcher says and signals. A watcher
// stays, for example, while its panel restarts.
#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tray/tray_backend.hpp"

namespace sonvale::gtk {

class StatusNotifierItem {
 public:
  struct Callbacks {
    std::function<void(const TrayClick&)> on_click;
    /// The host asks the program to open its menu itself.
    std::function<void()> on_context_menu;
    /// True once a watcher has taken the item while a host is registered with it;
    /// false while none shows it.
    std::function<void(bool hosted)> on_hosted;
  };

  /// Publishes the item on `connection` and follows the watcher. Throws
  /// std::runtime_error when the object cannot be exported.
  StatusNotifierItem(GDBusConnection* connection, std::string id, const RgbaImage& icon, TrayTooltip tooltip,
                     std::string menu_path, Callbacks callbacks);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  /// Shows `tooltip` from now on and tells the host that it changed.
  void set_tooltip(TrayTooltip tooltip);

 private:
  static void on_method(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                        const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* on_property(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                               const gchar* property, GError** error, gpointer self);
  static void on_name_acquired(GDBusConnection*, const gchar* name, gpointer self);
  static void on_name_lost(GDBusConnection*, const gchar* name, gpointer self);
  static void on_watcher_appeared(GDBusConnection*, const gchar* name, const gchar* owner, gpointer self);
  static void on_watcher_vanished(GDBusConnection*, const gchar* name, gpointer self);
  static void on_registered(GObject* source, GAsyncResult* result, gpointer self);
  static void on_watcher_signal(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                                const gchar* signal, GVariant* parameters, gpointer self);
  static void on_host_presence(GObject* source, GAsyncResult* result, gpointer self);
  static gboolean on_retry(gpointer self);
  void register_with_watcher();
  void cancel_retry();
  void ask_for_host();
  void report_hosted();
  GVariant* icon_pixmaps() const;

  GDBusConnection* connection_;
  std::string id_;
  int icon_width_, icon_height_;
  std::vector<std::uint8_t> icon_argb_;
  TrayTooltip tooltip_;
  std::string menu_path_;
  Callbacks callbacks_;
  std::string bus_name_;
  bool name_settled_ = false;  // acquired, or lost and the unique name used instead
  bool watcher_present_ = false;
  bool registered_ = false;    // the watcher took the item
  bool host_present_ = false;  // the watcher says a host shows its items
  guint object_id_ = 0;
  guint owner_id_ = 0;
  guint watch_id_ = 0;
  guint host_signals_id_ = 0;
  guint retry_id_ = 0;         // a registration asked again after the watcher refused one
  int refusals_ = 0;           // refused registrations since the watcher appeared
  GCancellable* cancellable_;
};

}  // namespace sonvale::gtk
