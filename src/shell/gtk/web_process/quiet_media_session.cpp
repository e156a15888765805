// Loaded into the web process before any page runs. The engine publishes every page's
// media session on the session bus as a media player of its own
// (org.mpris.MediaPlayer2.<app id>.Sandboxed.instance-N) as soon as the page makes a
// sound, Web Audio included: a second "Sonvale" beside the program's own player, always
// Stopped, offering Next and deaf to Pause. The engine has no setting against it; it
// opens that player's connection on the address of the session bus it finds in its
// environment, and nothing else in the web process uses that bus (the accessibility bus
// comes from the program). So the web process is given no session bus: the player's
// connection fails and no player appears. The program keeps its own connection and its
// own player.
#include <glib.h>
#include <webkit2/webkit-web-extension.h>

#include <cstring>

namespace {

constexpr const char kNoBus[] = "disabled:";
// The engine's one warning when that connection fails, each time a page makes a sound.
constexpr const char kRefusedConnection[] = "Unable to connect to D-Bus session bus";

void drop_refused_connection(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if (message != nullptr && std::strncmp(message, kRefusedConnection, sizeof kRefusedConnection - 1) == 0) return;
  g_log_default_handler(domain, level, message, nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, TRUE);
  g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, drop_refused_connection, nullptr);
}
