#include "single_instance.hpp"

#include <cstdio>

namespace sonvale::gtk {
namespace {

constexpr const char* kShowWindow = "show-window";
constexpr const char* kPlayPause = "play-pause";

struct Instance {
  InstanceHandlers handlers;
  bool started = false;
};

// The desktop entry's actions: the same names as options of a later start and as
// actions of the application on the bus.
const GOptionEntry kOptions[] = {
    {kShowWindow, 0, 0, G_OPTION_ARG_NONE, nullptr, "Show the window of the running program", nullptr},
    {kPlayPause, 0, 0, G_OPTION_ARG_NONE, nullptr, "Play or pause the mix of the running program", nullptr},
    {}};

void on_action(GSimpleAction* action, GVariant*, gpointer data) {
  auto* instance = static_cast<Instance*>(data);
  if (!instance->started) return;
  const bool play = g_strcmp0(g_action_get_name(G_ACTION(action)), kPlayPause) == 0;
  instance->handlers.on_request(play ? AppRequest::TogglePlay : AppRequest::ShowWindow);
}

void on_activate(GApplication* app, gpointer data) {
  auto* instance = static_cast<Instance*>(data);
  if (instance->started) {
    instance->handlers.on_request(AppRequest::ShowWindow);
    return;
  }
  instance->started = true;
  // The window may be hidden for hours: the program lives until it is told to quit.
  g_application_hold(app);
  instance->handlers.on_first_start(GTK_APPLICATION(app));
}

// A later start with an action option passes the action on and ends; the first start
// ignores the option and starts as usual.
gint on_local_options(GApplication* app, GVariantDict* options, gpointer) {
  const char* action = g_variant_dict_contains(options, kPlayPause)    ? kPlayPause
                       : g_variant_dict_contains(options, kShowWindow) ? kShowWindow
                                                                       : nullptr;
  if (!action) return -1;
  GError* error = nullptr;
  if (!g_application_register(app, nullptr, &error)) {
    std::fprintf(stderr, "sonvale: %s\n", error->message);
    g_error_free(error);
    return 1;
  }
  if (!g_application_get_is_remote(app)) return -1;
  g_action_group_activate_action(G_ACTION_GROUP(app), action, nullptr);
  return 0;
}

}  // namespace

int run_single_instance(const std::string& app_id, int argc, char** argv, InstanceHandlers handlers) {
  // The instance is needed until the process ends: actions may still arrive while the
  // program writes its stores.
  auto* instance = new Instance{std::move(handlers)};
  GtkApplication* app = gtk_application_new(app_id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  const GActionEntry actions[] = {{kShowWindow, on_action, nullptr, nullptr, nullptr, {}},
                                  {kPlayPause, on_action, nullptr, nullptr, nullptr, {}}};
  g_action_map_add_action_entries(G_ACTION_MAP(app), actions, G_N_ELEMENTS(actions), instance);
  g_application_add_main_option_entries(G_APPLICATION(app), kOptions);
  g_signal_connect(app, "handle-local-options", G_CALLBACK(on_local_options), instance);
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), instance);
  // The application is never released: its bus name stays owned until the process ends,
  // so a start while the program writes its stores finds it instead of starting beside it.
  return g_application_run(G_APPLICATION(app), argc, argv);
}

}  // namespace sonvale::gtk
