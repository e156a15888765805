/*
 * Publishes the program on the session bus as an MPRIS media player, which desktop controls can
 * show and drive. publish() connects, registers both interfaces and then asks for the bus name; it
 * has to come before show(), whose signals need the connection. After that, property reads are
 * answered from shown_, while commands and volume writes go out through handlers_. show() queues a
 * new view on the event loop, where it is compared with shown_ and the differences are broadcast.
 */
#include "mpris_player.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "main_thread.hpp"

namespace sonvale::gtk {
namespace {

// Controls find players by the prefix org.mpris.MediaPlayer2, and the object path below is the one
// MPRIS fixes for them all.
constexpr const char* kBusName = "org.mpris.MediaPlayer2.sonvale";
constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
// The mix is the one "track"; its title says what plays.
constexpr const char* kTrackId = "/org/sonvale/Sonvale/Mix";

// The order of the two interfaces counts: publish() registers them by index. GDBus checks calls
// against this text and refuses unknown methods, wrong argument types and writes to read-only
// properties before the handlers below run. A property added here also needs a branch in on_get.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg name="Offset" type="x" direction="in"/></method>
    <method name="SetPosition"><arg name="TrackId" type="o" direction="in"/><arg name="Position" type="x" direction="in"/></method>
    <method name="OpenUri"><arg name="Uri" type="s" direction="in"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)xml";

const char* status_text(PlaybackStatus status) {
  switch (status) {
    case PlaybackStatus::Playing: return "Playing";
    case PlaybackStatus::Paused: return "Paused";
    case PlaybackStatus::Stopped: return "Stopped";
  }
  // Reached only by a value outside the enum; with no default in the switch, a compiler can still
  // warn of a missing case.
  return "Stopped";
}

// The emblem as the program's installed icon, beside the executable's own prefix; none
// when the program runs from its build tree.
std::string logo_uri() {
  gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
  if (!exe) return {};
  gchar* bin = g_path_get_dirname(exe);
  // Two steps up from the executable: /usr/bin/program gives /usr, so the icon is sought under
  // /usr/share/icons. Its file name comes from the GLib program name, not from the executable's.
  gchar* prefix = g_path_get_dirname(bin);
  const std::string icon = std::string(g_get_prgname() ? g_get_prgname() : "") + ".png";
  gchar* path = g_build_filename(prefix, "share", "icons", "hicolor", "512x512", "apps", icon.c_str(), nullptr);
  std::string uri;
  if (g_file_test(path, G_FILE_TEST_IS_REGULAR)) {
    gchar* text = g_filename_to_uri(path, nullptr, nullptr);
    if (text) uri = text;
    g_free(text);
  }
  g_free(path);
  g_free(prefix);
  g_free(bin);
  g_free(exe);
  return uri;
}

// An empty array still carries its type, "as", which the two list properties must have.
GVariant* no_strings() { return g_variant_new_strv(nullptr, 0); }

class MprisPlayer final : public MediaControlsBackend {
 public:
  ~MprisPlayer() override {
    // The name goes first, so that no one finds the player by it while its objects vanish. The
    // connection goes last because the object ids belong to it. The checks cover a player never
    // published or only partly so.
    if (owner_id_) g_bus_unown_name(owner_id_);
    for (guint id : object_ids_)
      if (id) g_dbus_connection_unregister_object(connection_, id);
    if (connection_) g_object_unref(connection_);
  }

  void publish(const MediaView& view, MediaControlsHandlers handlers) override {
    // View and handlers are in place before anything is registered, as a call may arrive as soon
    // as the objects exist.
    shown_ = view;
    handlers_ = std::move(handlers);
    art_uri_ = logo_uri();
    GError* error = nullptr;
    connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    GDBusNodeInfo* node = connection_ ? g_dbus_node_info_new_for_xml(kIntrospection, &error) : nullptr;
    if (node) {
      static const GDBusInterfaceVTable vtable = {on_method, on_get, on_set, {}};
      // Stops at the first error, as a GError must not be set over another. A failed registration
      // leaves 0, which the destructor skips.
      for (int i = 0; i < 2 && !error; ++i)
        object_ids_[i] = g_dbus_connection_register_object(connection_, kObjectPath, node->interfaces[i], &vtable,
                                                           this, nullptr, &error);
      // The registered objects keep their own references to the interface descriptions.
      g_dbus_node_info_unref(node);
    }
    if (error) {
      // Copied before the error that owns the text is freed.
      const std::string message = std::string("cannot publish the media player: ") + error->message;
      g_error_free(error);
      throw std::runtime_error(message);
    }
    // Asked for last: whoever sees the name appear finds the objects already there.
    own_name(kBusName);
  }

  void show(const MediaView& view) override {
    // Queued even from the event loop, with a copy of the view. Views shown in a row are applied
    // in that order, and the player has to live until they are.
    post_to_main([this, view] { apply(view); });
  }

 private:
  // Tells listeners every property the new view changes, in one signal.
  void apply(const MediaView& view) {
    // Going from Playing at volume 0.5 to Paused at 0.5 collects one entry, PlaybackStatus, and
    // leaves the rest out.
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    bool any = false;
    auto add = [&](const char* name, GVariant* value) {
      g_variant_builder_add(&changed, "{sv}", name, value);
      any = true;
    };
    if (view.status != shown_.status) add("PlaybackStatus", g_variant_new_string(status_text(view.status)));
    // The title alone decides: the track id is constant and the icon is looked up once, in
    // publish().
    if (view.title != shown_.title) add("Metadata", metadata(view));
    if (view.volume != shown_.volume) add("Volume", g_variant_new_double(view.volume));
    if (view.can_play != shown_.can_play) add("CanPlay", g_variant_new_boolean(view.can_play));
    // Replaced after the comparisons but before the signal, so a listener that reads a property
    // back gets the new value.
    shown_ = view;
    if (!any) {
      // With no message to take it over, the builder must be freed here.
      g_variant_builder_clear(&changed);
      return;
    }
    const gchar* none[] = {nullptr};
    // A null destination broadcasts the signal. The empty list at its end names the properties
    // that changed without a value being sent.
    g_dbus_connection_emit_signal(connection_, nullptr, kObjectPath, "org.freedesktop.DBus.Properties",
                                  "PropertiesChanged",
                                  g_variant_new("(sa{sv}^as)", kPlayerInterface, &changed, none), nullptr);
  }

  // Returns a floating reference, which the caller's builder or GDBus takes over. The title must
  // be valid UTF-8, as GVariant strings require.
  GVariant* metadata(const MediaView& view) const {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&builder, "{sv}", "mpris:trackid", g_variant_new_object_path(kTrackId));
    g_variant_builder_add(&builder, "{sv}", "xesam:title", g_variant_new_string(view.title.c_str()));
    if (!art_uri_.empty()) g_variant_builder_add(&builder, "{sv}", "mpris:artUrl", g_variant_new_string(art_uri_.c_str()));
    return g_variant_builder_end(&builder);
  }

  // Not queued behind another owner: while one holds the name, the desktop's controls
  // would drive that one.
  void own_name(const std::string& name) {
    // GDBus also calls on_name_lost when the name is refused at the outset. It does so from the
    // main context, after owner_id_ has been stored.
    owner_id_ = g_bus_own_name_on_connection(connection_, name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr,
                                             on_name_lost, this, nullptr);
  }

  // Another player of this name holds it (a second program on another data folder, or an
  // impostor): the MPRIS specification lets a player publish under an instance name of
  // its own instead, which the desktop lists beside the first.
  static void on_name_lost(GDBusConnection* connection, const gchar* name, gpointer self) {
    auto* player = static_cast<MprisPlayer*>(self);
    const std::string instance = std::string(kBusName) + ".instance" + std::to_string(::getpid());
    // A null connection means the bus itself is gone, where another name would not help. Comparing
    // the name limits the fallback to one try: process 4242 moves on to the name ending in
    // .instance4242, and if that is lost too, only the message below follows.
    if (connection && g_strcmp0(name, kBusName) == 0) {
      std::fprintf(stderr, "sonvale: the media player's name %s is taken; publishing as %s\n", kBusName,
                   instance.c_str());
      // Released before own_name overwrites the id, which is the only handle to the old request.
      g_bus_unown_name(player->owner_id_);
      player->own_name(instance);
      return;
    }
    std::fprintf(stderr, "sonvale: no media controls: cannot own the media player's name %s\n", name);
  }

  static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                        GDBusMethodInvocation* invocation, gpointer self) {
    auto* player = static_cast<MprisPlayer*>(self);
    // Answer first: the request may take a while (showing the window), and the caller waits.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    const std::string name = method;
    // Has no value until a branch sets it; the final return keeps an unmatched name from reaching
    // the handler.
    MediaCommand command;
    if (name == "Play") command = MediaCommand::Play;
    else if (name == "Pause") command = MediaCommand::Pause;
    else if (name == "PlayPause") command = MediaCommand::PlayPause;
    else if (name == "Stop") command = MediaCommand::Stop;
    else if (name == "Raise") command = MediaCommand::Raise;
    else if (name == "Quit") command = MediaCommand::Quit;
    else return;  // Next, Previous, Seek, SetPosition and OpenUri do nothing here
    player->handlers_.on_command(command);
  }

  static GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                          GError** error, gpointer self) {
    auto* player = static_cast<MprisPlayer*>(self);
    const MediaView& view = player->shown_;
    const std::string name = property;
    // Fixed answers, so they never appear in a change signal; of the abilities, only CanPlay
    // follows the view.
    if (name == "CanQuit" || name == "CanRaise" || name == "CanPause" || name == "CanControl")
      return g_variant_new_boolean(TRUE);
    if (name == "HasTrackList" || name == "CanGoNext" || name == "CanGoPrevious" || name == "CanSeek")
      return g_variant_new_boolean(FALSE);
    if (name == "Identity") return g_variant_new_string(g_get_application_name() ? g_get_application_name() : "");
    if (name == "DesktopEntry") return g_variant_new_string(g_get_prgname() ? g_get_prgname() : "");
    if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes") return no_strings();
    if (name == "PlaybackStatus") return g_variant_new_string(status_text(view.status));
    if (name == "Rate" || name == "MinimumRate" || name == "MaximumRate") return g_variant_new_double(1.0);
    if (name == "Metadata") return player->metadata(view);
    if (name == "Volume") return g_variant_new_double(view.volume);
    // The mix has no timeline to report, in line with CanSeek being false.
    if (name == "Position") return g_variant_new_int64(0);
    if (name == "CanPlay") return g_variant_new_boolean(view.can_play);
    // GDBus needs an error with a null result; this is reached by a property declared in the XML
    // but not answered above.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No such property: %s", property);
    return nullptr;
  }

  // The volume travels to the interface; the property changes when the interface reports
  // the volume it set. The rate stays 1.
  static gboolean on_set(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                         GVariant* value, GError**, gpointer self) {
    auto* player = static_cast<MprisPlayer*>(self);
    // shown_ stays as it is, so apply() later sees the reported volume as a change and announces
    // it.
    if (g_strcmp0(property, "Volume") == 0) player->handlers_.on_set_volume(g_variant_get_double(value));
    return TRUE;
  }

  MediaControlsHandlers handlers_;
  // The view the bus was last told of: the source for reads and the base for the next comparison.
  MediaView shown_;
  // Empty when no installed icon was found; the metadata then carries no artwork entry.
  std::string art_uri_;
  GDBusConnection* connection_ = nullptr;
  // GLib hands out no id of 0, so 0 stands for nothing registered or owned.
  guint object_ids_[2] = {0, 0};
  guint owner_id_ = 0;
};

}  // namespace

std::unique_ptr<MediaControlsBackend> make_mpris_player() { return std::make_unique<MprisPlayer>(); }

}  // namespace sonvale::gtk
