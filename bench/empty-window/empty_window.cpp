// What the web engine costs on its own: a window of the program's size holding one web
// view that shows a short HTML string, on an ephemeral context like the program's, with
// the program's engine settings (or, given --engine-defaults, the engine's own).
// Given --html FILE it shows that file's markup instead (the benchmark passes the
// program's first view as a static page: what the engine needs to draw it, without the
// program). Given --url URL it loads that address instead and lets its page play sound
// without a gesture, as the program's view does (the long-loop benchmark's page of media
// elements). Prints "loaded <ms since the epoch>" when the load finishes.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

#include "engine_settings.hpp"

namespace {

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  std::printf("loaded %lld\n", static_cast<long long>(g_get_real_time() / 1000));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  bool engine_defaults = false;
  const char* html_file = nullptr;
  const char* url = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--engine-defaults") == 0) engine_defaults = true;
    if (std::strcmp(argv[i], "--html") == 0 && i + 1 < argc) html_file = argv[++i];
    if (std::strcmp(argv[i], "--url") == 0 && i + 1 < argc) url = argv[++i];
  }
  gchar* html = nullptr;
  if (html_file && !g_file_get_contents(html_file, &html, nullptr, nullptr)) {
    std::fprintf(stderr, "empty_window: cannot read %s\n", html_file);
    return 1;
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  WebKitWebContext* context = engine_defaults ? webkit_web_context_new_with_website_data_manager(data)
                                              : sonvale::gtk::new_engine_context(data);
  g_object_unref(data);
  // Without this policy Web Audio stays silent in this engine (and resume() never settles).
  WebKitWebsitePolicies* policies =
      url ? webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr) : nullptr;
  auto* view = WEBKIT_WEB_VIEW(policies ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "website-policies", policies, nullptr)
                                        : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  if (policies) g_object_unref(policies);
  if (!engine_defaults) sonvale::gtk::apply_engine_settings(webkit_web_view_get_settings(view));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  if (url)
    webkit_web_view_load_uri(view, url);
  else
    webkit_web_view_load_html(view, html ? html : "<!doctype html><title>empty</title><p>An empty window.</p>", nullptr);
  g_free(html);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
