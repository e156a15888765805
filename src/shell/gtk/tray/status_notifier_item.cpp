/*
 * Exports a tray item object on a D-Bus connection, registers it with the desktop's watcher, and
 * reports whether a panel really shows it. Three facts decide that report: the watcher is on the
 * bus, it accepted the item, and it says a host is registered. Bus callbacks arriving from the
 * event loop update these facts in no fixed order, so the handlers that change them end by
 * recomputing the combined answer. Registration waits until both the item's bus name is settled
 * and the watcher is present. Method calls from the host become click and menu callbacks, and
 * property reads are answered from the stored fields.
 */
#include "status_notifier_item.hpp"

#include <unistd.h>

#include <stdexcept>

#include "tray/tray_image.hpp"

namespace sonvale::gtk {
namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
// Used as the bus name and also as the interface name, in calls, signal matching and the property
// read.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// A watcher can own its name a moment before it offers its object (a panel starting or
// restarting) and refuse the item meanwhile: the item asks again after 0.25, 0.5, 1, 2
// and 4 s, then waits for the watcher to come again.
constexpr int kRegistrationRetries = 5;
constexpr guint kFirstRetryMs = 250;

// GDBus checks incoming calls against this description before the handlers run, so a method or
// property must be declared here as well as handled in on_method or on_property.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// An empty array has no element to take its type from, so the element type is spelled out.
GVariant* no_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

}  // namespace

// The icon is converted once, here, and only its size and converted bytes are kept. The object is
// exported before the name is requested and the watcher is followed, so a host that reacts to the
// registration finds the properties already there.
StatusNotifierItem::StatusNotifierItem(GDBusConnection* connection, std::string id, const RgbaImage& icon,
                                       TrayTooltip tooltip, std::string menu_path, Callbacks callbacks)
    : connection_(G_DBUS_CONNECTION(g_object_ref(connection))),
      id_(std::move(id)),
      icon_width_(icon.width),
      icon_height_(icon.height),
      icon_argb_(to_argb32_network_order(icon)),
      tooltip_(std::move(tooltip)),
      menu_path_(std::move(menu_path)),
      callbacks_(std::move(callbacks)),
      cancellable_(g_cancellable_new()) {
  GError* error = nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  if (node) {
    // The null entry is the property setter: every property in the description is read-only.
    static const GDBusInterfaceVTable vtable = {on_method, on_property, nullptr, {}};
    object_id_ = g_dbus_connection_register_object(connection_, kItemPath, node->interfaces[0], &vtable, this,
                                                   nullptr, &error);
    // The registration holds its own reference to the interface description, so the parsed node
    // can go.
    g_dbus_node_info_unref(node);
  }
  if (!object_id_) {
    std::string message = std::string("cannot publish the tray icon: ") + (error ? error->message : "unknown error");
    g_clear_error(&error);
    // A constructor that throws gets no destructor call, so the two references taken in the
    // initializer list are released by hand.
    g_object_unref(cancellable_);
    g_object_unref(connection_);
    throw std::runtime_error(message);
  }
  // The conventional name lets hosts that look items up by name find this one.
  bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
  // Without queueing, a name that is already taken is reported at once through on_name_lost, which
  // falls back to the unique name instead of waiting for the owner to leave.
  owner_id_ = g_bus_own_name_on_connection(connection_, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                           on_name_acquired, on_name_lost, this, nullptr);
  // Any sender: the signal only prompts asking the watcher itself again.
  host_signals_id_ = g_dbus_connection_signal_subscribe(connection_, nullptr, kWatcherName, nullptr, kWatcherPath,
                                                        nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_watcher_signal, this,
                                                        nullptr);
  // Also reports the state at the start: one of the two handlers runs even if the watcher was
  // there before, or is absent.
  watch_id_ = g_bus_watch_name_on_connection(connection_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                             on_watcher_appeared, on_watcher_vanished, this, nullptr);
}

StatusNotifierItem::~StatusNotifierItem() {
  cancel_retry();
  // Calls still in flight finish later with a cancelled error, after this object is gone. Their
  // handlers therefore test for that error before they touch the object.
  g_cancellable_cancel(cancellable_);
  g_dbus_connection_signal_unsubscribe(connection_, host_signals_id_);
  g_bus_unwatch_name(watch_id_);
  g_bus_unown_name(owner_id_);
  g_dbus_connection_unregister_object(connection_, object_id_);
  g_object_unref(cancellable_);
  g_object_unref(connection_);
}

void StatusNotifierItem::on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                   GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // Answer first: a handler may run for a while (showing the window), and the host waits.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // Scroll matches no branch below: it has been answered and has no other effect. The coordinates
  // the host sends are not used.
  const std::string name = method;
  if (name == "Activate") {
    // The host sends one call for a whole click, so only the release phase is reported, with no
    // press before it.
    item->callbacks_.on_click({MouseButton::Left, ClickPhase::Release});
  } else if (name == "SecondaryActivate") {
    item->callbacks_.on_click({MouseButton::Middle, ClickPhase::Release});
  } else if (name == "ContextMenu") {
    item->callbacks_.on_click({MouseButton::Right, ClickPhase::Release});
    item->callbacks_.on_context_menu();
  }
}

GVariant* StatusNotifierItem::icon_pixmaps() const {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  GVariant* bytes =
      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, icon_argb_.data(), icon_argb_.size(), sizeof(std::uint8_t));
  // The array holds a single size. The @ in the format inserts the ready-made byte array, and the
  // builder takes over its floating reference.
  g_variant_builder_add(&builder, "(ii@ay)", icon_width_, icon_height_, bytes);
  return g_variant_builder_end(&builder);
}

GVariant* StatusNotifierItem::on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                          const gchar* property, GError** error, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const std::string name = property;
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(item->id_.c_str());
  // A string variant cannot be made from null, so an unset application name becomes empty text.
  if (name == "Title") return g_variant_new_string(g_get_application_name() ? g_get_application_name() : "");
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconPixmap") return item->icon_pixmaps();
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return no_pixmaps();
  if (name == "IconThemePath" || name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" ||
      name == "AttentionMovieName")
    return g_variant_new_string("");
  // The item's own icon stands beside the tooltip; it brings no other.
  if (name == "ToolTip")
    return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), item->tooltip_.title.c_str(), item->tooltip_.text.c_str());
  // False tells the host that the item has an action of its own besides the menu, so a left click
  // can arrive as Activate.
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "Menu") return g_variant_new_object_path(item->menu_path_.c_str());
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No such property: %s", property);
  return nullptr;
}

void StatusNotifierItem::set_tooltip(TrayTooltip tooltip) {
  // An unchanged tooltip sends no signal, which spares the hosts a needless read.
  if (tooltip == tooltip_) return;
  tooltip_ = std::move(tooltip);
  // The signal carries no text; a host reads the ToolTip property again, so the new value must be
  // stored first.
  g_dbus_connection_emit_signal(connection_, nullptr, kItemPath, kItemInterface, "NewToolTip", nullptr, nullptr);
}

void StatusNotifierItem::on_name_acquired(GDBusConnection*, const gchar*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->name_settled_ = true;
  item->register_with_watcher();
}

void StatusNotifierItem::on_name_lost(GDBusConnection* connection, const gchar*, gpointer self) {
  // Someone else holds the name: the connection's own unique name still reaches us.
  auto* item = static_cast<StatusNotifierItem*>(self);
  // GDBus passes null when the connection itself has closed, and then there is nothing left to
  // register over.
  if (!connection) return;
  item->bus_name_ = g_dbus_connection_get_unique_name(connection);
  item->name_settled_ = true;
  item->register_with_watcher();
}

void StatusNotifierItem::on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->watcher_present_ = true;
  // Each arrival of a watcher gets the full number of retries, whatever the previous one refused.
  item->refusals_ = 0;
  item->register_with_watcher();
  item->ask_for_host();
}

void StatusNotifierItem::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->watcher_present_ = false;
  item->cancel_retry();
  // A watcher that comes later knows nothing of this item, so acceptance must be earned again.
  item->registered_ = false;
  item->host_present_ = false;
  item->report_hosted();
}

void StatusNotifierItem::on_watcher_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                           const gchar* signal, GVariant*, gpointer self) {
  // A host came or went; another may still be there, so the watcher is asked.
  if (g_strcmp0(signal, "StatusNotifierHostRegistered") == 0 || g_strcmp0(signal, "StatusNotifierHostUnregistered") == 0)
    static_cast<StatusNotifierItem*>(self)->ask_for_host();
}

void StatusNotifierItem::ask_for_host() {
  if (!watcher_present_) return;
  // The reply is one variant wrapped in a tuple; its inner type is not checked by this call, so
  // on_host_presence checks it.
  g_dbus_connection_call(connection_, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, cancellable_, on_host_presence, this);
}

void StatusNotifierItem::on_host_presence(GObject* source, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  // Only the destructor cancels, so the object behind self no longer exists here.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_error_free(error);
    return;
  }
  g_clear_error(&error);
  auto* item = static_cast<StatusNotifierItem*>(self);
  // A watcher that cannot say counts as one without a host.
  bool present = false;
  if (reply) {
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    present = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
    g_variant_unref(value);
    g_variant_unref(reply);
  }
  // The watcher may have left while the reply was on its way; a late yes must not undo what
  // on_watcher_vanished cleared.
  item->host_present_ = present && item->watcher_present_;
  item->report_hosted();
}

// Runs on every update, so the callback can receive the same value repeatedly. If the watcher
// accepts the item before the host reply arrives, it hears false first, then true.
void StatusNotifierItem::report_hosted() { callbacks_.on_hosted(watcher_present_ && registered_ && host_present_); }

void StatusNotifierItem::cancel_retry() {
  if (retry_id_ != 0) g_source_remove(retry_id_);
  retry_id_ = 0;
}

gboolean StatusNotifierItem::on_retry(gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // This source is already running and ends by its return value. Clearing the id first keeps
  // cancel_retry, called by the registration below, from removing it as well.
  item->retry_id_ = 0;
  item->register_with_watcher();
  return G_SOURCE_REMOVE;
}

void StatusNotifierItem::register_with_watcher() {
  // A direct attempt replaces a waiting one, so the two do not both ask.
  cancel_retry();
  // The name and the watcher can arrive in either order; whichever comes second gets past this
  // test and sends the call.
  if (!name_settled_ || !watcher_present_) return;
  g_dbus_connection_call(connection_, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
                         on_registered, this);
}

void StatusNotifierItem::on_registered(GObject* source, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_error_free(error);
    return;
  }
  auto* item = static_cast<StatusNotifierItem*>(self);
  // The content of the reply does not matter. From here on the pointer is only compared with null,
  // never read.
  if (reply) g_variant_unref(reply);
  // A watcher that refuses the item shows nothing; the fallback icon must then stay.
  item->registered_ = reply != nullptr && item->watcher_present_;
  item->report_hosted();
  g_clear_error(&error);
  // Any failed call counts as a refusal, a timeout included. The delay uses the count before it is
  // raised: the first refusal waits 250 << 0 = 250 ms, the fifth 250 << 4 = 4000 ms, and a sixth
  // finds the count at 5 and sets no timer. The id test keeps two overlapping failed calls from
  // starting two timers.
  if (!reply && item->watcher_present_ && item->retry_id_ == 0 && item->refusals_ < kRegistrationRetries) {
    item->retry_id_ = g_timeout_add(kFirstRetryMs << item->refusals_, on_retry, item);
    ++item->refusals_;
  }
}

}  // namespace sonvale::gtk
