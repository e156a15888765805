#include "web_view.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_config.hpp"
#include "audio_file_chooser.hpp"
#include "engine_settings.hpp"
#include "schemes.hpp"
#include "texts/languages.hpp"

namespace sonvale::gtk {
namespace {

constexpr const char* kHandlerName = "sonvale";

// Injected into the app's own document only, before its scripts run. The page's host
// module finds the channel here, and the system's preferred languages (read once, as the
// program starts); other pages never get them.
std::string bridge_script() {
  const std::vector<std::string> languages = system_languages();
  return R"JS(
(() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.sonvale;
  if (!handler || window.__SONVALE_HOST__) return;
  const bridge = { post: (text) => handler.postMessage(String(text)), receive: null };
  Object.defineProperty(bridge, 'languages', { value: Object.freeze()JS" +
         languages_json(languages) + R"JS(), enumerable: true });
  Object.defineProperty(window, '__SONVALE_HOST__', { value: bridge, writable: false, configurable: false });
})();
)JS";
}

// Host messages reach the page as the argument of one fixed function: a script text made
// for each message would stay in the script engine's code cache, thousands of them in an
// hour of use.
constexpr const char* kReceiveScript = R"JS(
const bridge = window.__SONVALE_HOST__;
if (bridge && typeof bridge.receive === 'function') bridge.receive(message);
)JS";

#ifdef SONVALE_AUTOMATION
// Test builds only: SONVALE_VARIATION_TIMESCALE, a number in (0, 1], shortens every
// duration of the living mix so that a test hears an hour's moves in minutes. The page
// reads it from its global object; shipped builds never set it.
void add_test_settings(WebKitUserContentManager* content, const char* const* allow_list) {
  const char* text = std::getenv("SONVALE_VARIATION_TIMESCALE");
  if (!text) return;
  char* end = nullptr;
  const double timescale = g_ascii_strtod(text, &end);
  if (end == text || *end != '\0' || !(timescale > 0 && timescale <= 1)) return;
  char number[G_ASCII_DTOSTR_BUF_SIZE];
  gchar* source = g_strdup_printf("window.__SONVALE_VARIATION_TIMESCALE__ = %s;",
                                  g_ascii_dtostr(number, sizeof number, timescale));
  WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_free(source);
}
#endif

void finish_receive(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value) g_object_unref(value);
  g_clear_error(&error);
}

}  // namespace

WebView::WebView(WebViewOptions options) : options_(std::move(options)) {
  // An ephemeral data manager: the page keeps nothing of its own on disk; the app's
  // state lives in its store file.
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  context_ = new_engine_context(data);
  g_object_unref(data);
  register_schemes(context_, *options_.document, options_.scope_roots);

  content_ = webkit_user_content_manager_new();
  g_signal_connect(content_, "script-message-received::sonvale", G_CALLBACK(on_script_message), this);
  webkit_user_content_manager_register_script_message_handler(content_, kHandlerName);
  const std::string allow = std::string(kDocumentOrigin) + "/*";
  const char* allow_list[] = {allow.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(bridge_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
#ifdef SONVALE_AUTOMATION
  add_test_settings(content_, allow_list);
#endif

  // The tray starts playback without a click in the window: audio must not wait for a gesture.
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);

  bool automated = false;
#ifdef SONVALE_AUTOMATION
  // Test builds only: WebDriver starts the program with an inspector server set.
  automated = std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
  if (automated) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }
#endif
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content_,
                                       "website-policies", policies, "is-controlled-by-automation", automated,
                                       nullptr));
  g_object_unref(policies);
  g_object_ref_sink(view_);

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  apply_engine_settings(settings);
#ifdef SONVALE_DEVTOOLS_ALLOWED
  // Test and debug builds only: the inspector's console reaches every command and store.
  webkit_settings_set_enable_developer_extras(settings, std::getenv("SONVALE_DEVTOOLS") != nullptr);
#else
  webkit_settings_set_enable_developer_extras(settings, FALSE);
#endif
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  // Runs before the engine's own handler, which goes on to give the page its drop event.
  g_signal_connect(view_, "drag-data-received", G_CALLBACK(on_drag_data_received), this);
}

WebView::~WebView() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(content_, this);
  gtk_widget_destroy(GTK_WIDGET(view_));
  g_object_unref(view_);
  g_object_unref(content_);
  g_object_unref(context_);
}

void WebView::load(const char* uri) { webkit_web_view_load_uri(view_, uri); }

void WebView::deliver(const std::string& message_json) {
  // Only the app's own document receives host messages.
  if (!is_document_uri(webkit_web_view_get_uri(view_))) return;
  // Text that is not UTF-8 cannot cross as a string: its faulty bytes become U+FFFD.
  gchar* text = g_utf8_make_valid(message_json.data(), static_cast<gssize>(message_json.size()));
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "message", "s", text);
  g_free(text);
  GVariant* packed = g_variant_ref_sink(g_variant_dict_end(&arguments));
  webkit_web_view_call_async_javascript_function(view_, kReceiveScript, -1, packed, nullptr, nullptr, nullptr,
                                                 finish_receive, nullptr);
  g_variant_unref(packed);
}

void WebView::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  auto* view = static_cast<WebView*>(self);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!is_document_uri(webkit_web_view_get_uri(view->view_))) return;
  if (!jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  std::string message(text ? text : "");
  g_free(text);
  if (view->options_.on_page_message) view->options_.on_page_message(std::move(message));
}

gboolean WebView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self) {
  auto* view = static_cast<WebView*>(self);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // The view never leaves the app's document: web links go to the system's handler,
  // everything else is dropped. Frames may show about:blank and nothing foreign.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (is_document_uri(uri) || (uri && std::strcmp(uri, "about:blank") == 0))) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  if (uri && view->options_.open_link) view->options_.open_link(uri);
  return TRUE;
}

void WebView::on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                                    gpointer self) {
  auto* view = static_cast<WebView*>(self);
  if (!data || !view->options_.on_drag_files) return;
  auto files = dropped_local_files(data);
  if (!files.empty()) view->options_.on_drag_files(std::move(files));
}

void WebView::on_web_process_terminated(WebKitWebView* web_view, WebKitWebProcessTerminationReason reason, gpointer) {
  // A crashed web process would leave a blank window; start the document again.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  std::fprintf(stderr, "sonvale: the web process ended unexpectedly; reloading the interface\n");
  webkit_web_view_load_uri(web_view, kDocumentEntry);
}

#ifdef SONVALE_AUTOMATION
void WebView::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "sonvale");
  int major = 0, minor = 0, micro = 0;
  std::sscanf(std::string(config::kVersion).c_str(), "%d.%d.%d", &major, &minor, &micro);
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), self);
}

WebKitWebView* WebView::on_automation_create_view(WebKitAutomationSession*, gpointer self) {
  return static_cast<WebView*>(self)->view_;
}
#endif

}  // namespace sonvale::gtk
