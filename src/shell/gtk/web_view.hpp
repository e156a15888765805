#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "serving/document_server.hpp"

namespace sonvale::gtk {

struct WebViewOptions {
  const DocumentServer* document = nullptr;
  /// The folders whose files the page may read, asked at each request.
  std::function<std::vector<std::filesystem::path>()> scope_roots;
  /// A message from the app's own document (JSON text); never called for other pages.
  std::function<void(std::string)> on_page_message;
  /// Web links the page tries to open or navigate to.
  std::function<void(const std::string&)> open_link;
  /// The local files of a drag over the view, each time the view receives its data
  /// (while it moves over the view, and on the drop itself).
  std::function<void(std::vector<std::filesystem::path>)> on_drag_files;
};

/// The web view of the main window: its own context with the app's schemes, the channel
/// to the host, audio allowed without a gesture, and navigation kept on the app.
class WebView {
 public:
  explicit WebView(WebViewOptions options);
  ~WebView();

  GtkWidget* widget() const { return GTK_WIDGET(view_); }
  void load(const char* uri);

  /// Hands one JSON message to the page's bridge. Call on the event loop.
  void deliver(const std::string& message_json);

 private:
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static void on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                                    gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
#ifdef SONVALE_AUTOMATION
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self);
#endif

  WebViewOptions options_;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

}  // namespace sonvale::gtk
