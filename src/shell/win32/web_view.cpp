#include "web_view.hpp"

#include <WebView2.h>
#include <wrl/client.h>

#include <cstdio>
#include <string>
#include <vector>

#include "com_handler.hpp"
#include "environment_options.hpp"
#include "main_thread.hpp"
#include "page_files.hpp"
#include "resource_server.hpp"
#include "texts/languages.hpp"
#include "wide_text.hpp"

namespace sonvale::win32 {
namespace {

using Microsoft::WRL::ComPtr;

// Injected into the app's own document only (the top frame on the app's origin), before
// its scripts run. The page's host module finds the channel here, and the user's UI
// languages (read once, as the program starts); other pages never do. A message may
// carry files (a drop's), which the engine hands over with their paths.
std::wstring bridge_script() {
  const std::vector<std::string> languages = system_languages();
  return LR"JS(
(() => {
  if (window !== window.top || !location.href.startsWith('sonvale://localhost/')) return;
  const webview = window.chrome && window.chrome.webview;
  if (!webview || window.__SONVALE_HOST__) return;
  const bridge = {
    post: (text, files) =>
      files && files.length > 0 && typeof webview.postMessageWithAdditionalObjects === 'function'
        ? webview.postMessageWithAdditionalObjects(String(text), files)
        : webview.postMessage(String(text)),
    receive: null,
  };
  Object.defineProperty(bridge, 'languages', { value: Object.freeze()JS" +
         widen(languages_json(languages)) + LR"JS(), enumerable: true });
  webview.addEventListener('message', (event) => {
    if (typeof bridge.receive === 'function') bridge.receive(event.data);
  });
  Object.defineProperty(window, '__SONVALE_HOST__', { value: bridge, writable: false, configurable: false });
})();
)JS";
}

// The tray starts playback without a click in the window: audio must not wait for a
// gesture (a Chromium switch, which the engine takes from its browser arguments).
constexpr const wchar_t* kBrowserArguments = L"--autoplay-policy=no-user-gesture-required";

// A browser process that ends is started again this many times, then the program stops.
constexpr int kEngineRestarts = 3;
// A page process that ends is replaced and the document shown again this many times in a
// row, with no load of the document finished between them; then the program stops.
constexpr int kPageReloads = 3;

// Whatever `to` held before is released first. An engine too old for the interface gives a failing
// result, so callers must test it before they use `to`.
template <typename Interface>
HRESULT query(IUnknown* from, const IID& iid, ComPtr<Interface>& to) {
  return from->QueryInterface(iid, reinterpret_cast<void**>(to.ReleaseAndGetAddressOf()));
}

// A text the engine handed over, as UTF-8; the engine's copy is freed.
std::string take_text(LPWSTR text) {
  // The null check is needed because narrow() takes a view, which cannot be built from a null
  // pointer. Getters here leave their pointer null when they fail, so this also covers a failed
  // call.
  if (!text) return {};
  std::string bytes = narrow(text);
  CoTaskMemFree(text);
  return bytes;
}

// Gives the window-command number that matches a media key, so that on_media_key receives commands
// and not key codes. 0 means the key is not handled here and goes on to the page.
int media_command_for_key(UINT key) {
  switch (key) {
    case VK_MEDIA_PLAY_PAUSE: return APPCOMMAND_MEDIA_PLAY_PAUSE;
    case VK_MEDIA_STOP: return APPCOMMAND_MEDIA_STOP;
    default: return 0;
  }
}

class WebView final : public PageView {
 public:
  WebView(HWND parent, const WebView2Loader& loader, std::wstring user_data_folder, PageViewOptions options)
      : parent_(parent),
        loader_(loader),
        user_data_folder_(std::move(user_data_folder)),
        options_(std::move(options)),
        server_(*options_.document, options_.scope_roots) {
    start();
  }

  // The flag is cleared before Close(), so completions and posted tasks that still hold a copy of
  // it return without touching the destroyed view.
  ~WebView() override {
    *alive_ = false;
    if (controller_) controller_->Close();
  }

  // Before the control exists this only records the wish, and attach() calls it again. The wish is
  // not cleared, so the document also comes back after an engine restart.
  void load_document() override {
    wants_document_ = true;
    if (webview_) webview_->Navigate(widen(kDocumentEntry).c_str());
  }

  // A message is dropped, not queued, while there is no control or another document is showing.
  // The sender is not told.
  void deliver(const std::string& message_json) override {
    // Only the app's own document receives host messages. Text that is not UTF-8
    // becomes U+FFFD where it is faulty.
    if (!webview_ || !is_document_uri(source())) return;
    webview_->PostWebMessageAsString(widen(message_json).c_str());
  }

  void place(RECT client, bool in_sight) override {
    // Stored before the controller check, so that attach() can apply the latest size and
    // visibility to a controller that is created later or again.
    bounds_ = client;
    in_sight_ = in_sight;
    if (!controller_) return;
    controller_->put_Bounds(client);
    // Out of sight the engine draws nothing; the page keeps running (and playing).
    controller_->put_IsVisible(in_sight ? TRUE : FALSE);
  }

  void take_focus() override {
    if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }

  // The engine draws its pop-ups (a select's list, a tooltip) in windows of its own, placed
  // from where it last learnt the parent was.
  void parent_moved() override {
    if (controller_) controller_->NotifyParentWindowPositionChanged();
  }

 private:
  void start() {
    ComPtr<ICoreWebView2EnvironmentOptions> settings;
    settings.Attach(make_environment_options(
        kBrowserArguments, {SchemeSpec{L"sonvale", {}}, SchemeSpec{L"sonvale-file", {widen(kDocumentOrigin)}}}));
    // The completion can run after the view is gone. The lambda therefore holds its own share of
    // the flag and looks at it before it uses `this`.
    auto alive = alive_;
    auto* created = make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
        [this, alive](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
          if (!*alive) return S_OK;
          // Success without an environment is turned into E_FAIL, so that on_failure receives a
          // failing code in both cases.
          if (FAILED(result) || !environment) return fail(FAILED(result) ? result : E_FAIL);
          environment_ = environment;
          create_controller();
          return S_OK;
        });
    const HRESULT result = loader_.create_environment(user_data_folder_.c_str(), settings.Get(), created);
    // Gives up the reference that make_handler() returned; the engine holds its own for as long as
    // it needs the handler.
    created->Release();
    // A failed start never calls the handler.
    if (FAILED(result)) post_to_main([this, alive, result] {
      // Reported from the event loop and not at once, because start() also runs inside the
      // constructor, when the owner does not have the view yet.
      if (*alive) fail(result);
    });
  }

  // Second step of the start; it needs environment_ and runs from the environment's completion.
  void create_controller() {
    auto alive = alive_;
    auto* created = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
        [this, alive](HRESULT result, ICoreWebView2Controller* controller) -> HRESULT {
          if (!*alive) {
            // No view is left to own this controller, so it is closed here instead of staying
            // behind in the parent window.
            if (controller) controller->Close();
            return S_OK;
          }
          if (FAILED(result) || !controller) return fail(FAILED(result) ? result : E_FAIL);
          attach(controller);
          return S_OK;
        });
    HRESULT result = E_NOINTERFACE;
    // In private: the page keeps nothing of its own on disk; the app's state lives in
    // its store file.
    ComPtr<ICoreWebView2Environment10> with_options;
    ComPtr<ICoreWebView2ControllerOptions> controller_options;
    if (SUCCEEDED(query(environment_.Get(), IID_ICoreWebView2Environment10, with_options)) &&
        SUCCEEDED(with_options->CreateCoreWebView2ControllerOptions(&controller_options))) {
      controller_options->put_IsInPrivateModeEnabled(TRUE);
      result = with_options->CreateCoreWebView2ControllerWithOptions(parent_, controller_options.Get(), created);
    } else {
      // Reached when the engine lacks the newer environment interface or cannot make the options;
      // the controller is then created without private mode. A failure of the call with options
      // does not lead here, it goes to fail().
      result = environment_->CreateCoreWebView2Controller(parent_, created);
    }
    created->Release();
    if (FAILED(result)) fail(result);
  }

  void attach(ICoreWebView2Controller* controller) {
    controller_ = controller;
    // Until the page draws, the view shows the page's own background, not white.
    ComPtr<ICoreWebView2Controller2> coloured;
    if (SUCCEEDED(query(controller_.Get(), IID_ICoreWebView2Controller2, coloured)))
      coloured->put_DefaultBackgroundColor(
          COREWEBVIEW2_COLOR{255, kPageBackground[0], kPageBackground[1], kPageBackground[2]});
    if (const HRESULT result = controller_->get_CoreWebView2(&webview_); FAILED(result) || !webview_) {
      controller_->Close();
      controller_.Reset();
      fail(FAILED(result) ? result : E_NOINTERFACE);
      return;
    }
    configure();
    listen();
    place(bounds_, in_sight_);
    if (wants_document_) load_document();
  }

  void configure() {
    ComPtr<ICoreWebView2Settings> settings;
    if (FAILED(webview_->get_Settings(&settings))) return;
#ifdef SONVALE_DEVTOOLS_ALLOWED
    // Test and debug builds only: the developer tools reach every command and store.
    settings->put_AreDevToolsEnabled(GetEnvironmentVariableW(L"SONVALE_DEVTOOLS", nullptr, 0) > 0 ? TRUE : FALSE);
#else
    settings->put_AreDevToolsEnabled(FALSE);
#endif
    settings->put_IsStatusBarEnabled(FALSE);
    // No browser menu on a right click: its Reload would start the page again and stop
    // the mix. The page's text fields keep their own editing keys.
    settings->put_AreDefaultContextMenusEnabled(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
    // No browser keys (reload, find, print): the window is the program, not a browser.
    ComPtr<ICoreWebView2Settings3> keys;
    if (SUCCEEDED(query(settings.Get(), IID_ICoreWebView2Settings3, keys))) keys->put_AreBrowserAcceleratorKeysEnabled(FALSE);
    webview_->AddScriptToExecuteOnDocumentCreated(bridge_script().c_str(), nullptr);
    for (const char* origin : {kDocumentOrigin, kFileOrigin})
      webview_->AddWebResourceRequestedFilter((widen(origin) + L"/*").c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  }

  void listen() {
    EventRegistrationToken token;
    webview_->add_WebResourceRequested(
        make_owned<ICoreWebView2WebResourceRequestedEventHandler>(
            IID_ICoreWebView2WebResourceRequestedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) { return answer(args); })
            .Get(),
        &token);
    webview_->add_WebMessageReceived(
        make_owned<ICoreWebView2WebMessageReceivedEventHandler>(
            IID_ICoreWebView2WebMessageReceivedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
              LPWSTR source = nullptr;
              args->get_Source(&source);
              if (!is_document_uri(take_text(source))) return S_OK;
              if (options_.on_page_files) {
                if (auto files = files_handed_over(args); !files.empty()) options_.on_page_files(std::move(files));
              }
              LPWSTR text = nullptr;
              if (FAILED(args->TryGetWebMessageAsString(&text))) return S_OK;  // not a string
              if (options_.on_page_message) options_.on_page_message(take_text(text));
              return S_OK;
            })
            .Get(),
        &token);
    auto keep_on_app = make_owned<ICoreWebView2NavigationStartingEventHandler>(
        IID_ICoreWebView2NavigationStartingEventHandler,
        [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
          LPWSTR target = nullptr;
          args->get_Uri(&target);
          const std::string uri = take_text(target);
          // The view never leaves the app's document: web links go to the system's
          // handler, everything else is dropped. Frames may show about:blank.
          if (is_document_uri(uri) || uri == "about:blank") return S_OK;
          args->put_Cancel(TRUE);
          if (options_.open_link) options_.open_link(uri);
          return S_OK;
        });
    webview_->add_NavigationStarting(keep_on_app.Get(), &token);
    webview_->add_FrameNavigationStarting(keep_on_app.Get(), &token);
    webview_->add_NavigationCompleted(
        make_owned<ICoreWebView2NavigationCompletedEventHandler>(
            IID_ICoreWebView2NavigationCompletedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) -> HRESULT {
              BOOL success = FALSE;
              if (SUCCEEDED(args->get_IsSuccess(&success)) && success && is_document_uri(source()))
                reloads_in_a_row_ = 0;
              return S_OK;
            })
            .Get(),
        &token);
    webview_->add_NewWindowRequested(
        make_owned<ICoreWebView2NewWindowRequestedEventHandler>(
            IID_ICoreWebView2NewWindowRequestedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
              LPWSTR target = nullptr;
              args->get_Uri(&target);
              args->put_Handled(TRUE);  // and no window is given: none opens
              if (options_.open_link) options_.open_link(take_text(target));
              return S_OK;
            })
            .Get(),
        &token);
    webview_->add_ProcessFailed(
        make_owned<ICoreWebView2ProcessFailedEventHandler>(
            IID_ICoreWebView2ProcessFailedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
              COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
              args->get_ProcessFailedKind(&kind);
              post_to_main([this, alive = alive_, kind] {
                if (*alive) recover(kind);
              });
              return S_OK;
            })
            .Get(),
        &token);
    controller_->add_AcceleratorKeyPressed(
        make_owned<ICoreWebView2AcceleratorKeyPressedEventHandler>(
            IID_ICoreWebView2AcceleratorKeyPressedEventHandler,
            [this](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) -> HRESULT {
              UINT key = 0;
              COREWEBVIEW2_KEY_EVENT_KIND kind{};
              args->get_VirtualKey(&key);
              args->get_KeyEventKind(&kind);
              const int command = media_command_for_key(key);
              if (!command || !options_.on_media_key) return S_OK;
              // The press acts; its release is only kept from the page.
              if (kind != COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN || options_.on_media_key(command))
                args->put_Handled(TRUE);
              return S_OK;
            })
            .Get(),
        &token);
  }

  // Answers one request for the app's schemes while the event is being raised, so no deferral is
  // taken. Each path returns S_OK; a request that gets no response set is left to the engine.
  HRESULT answer(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    if (FAILED(args->get_Request(&request))) return S_OK;
    LPWSTR target = nullptr;
    request->get_Uri(&target);
    const std::string uri = take_text(target);
    std::optional<std::string> range;
    ComPtr<ICoreWebView2HttpRequestHeaders> headers;
    BOOL has_range = FALSE;
    // Contains() is asked first because GetHeader() fails for a missing header. Without a readable
    // Range header `range` stays empty, which is how the server learns that no part was asked for.
    if (SUCCEEDED(request->get_Headers(&headers)) && SUCCEEDED(headers->Contains(L"Range", &has_range)) && has_range) {
      LPWSTR value = nullptr;
      if (SUCCEEDED(headers->GetHeader(L"Range", &value))) range = take_text(value);
    }
    auto answer = server_.answer(uri, range);
    if (!answer) return S_OK;
    // Responses are made by the environment, so the one that created this control must still be
    // held here.
    ComPtr<ICoreWebView2WebResourceResponse> response;
    if (SUCCEEDED(environment_->CreateWebResourceResponse(answer->body, answer->status, widen(answer->reason).c_str(),
                                                          widen(answer->header_block()).c_str(), &response)))
      args->put_Response(response.Get());
    return S_OK;
  }

  void recover(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    if (kind != COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
      // A page process that ended leaves a blank window: show the document again. One
      // that only hangs may recover, and a reload would lose the mix playing in it; if
      // it ends, that comes here as an exit. A page that ends again and again before its
      // document has loaded is given up after a few tries.
      if (kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) return;
      if (++reloads_in_a_row_ > kPageReloads) {
        fail(E_FAIL);
        return;
      }
      std::fprintf(stderr, "sonvale: the web process ended unexpectedly; reloading the interface\n");
      load_document();
      return;
    }
    // The whole engine ended: start it again, a few times at most.
    controller_.Reset();
    webview_.Reset();
    environment_.Reset();
    if (++restarts_ > kEngineRestarts) {
      fail(E_FAIL);
      return;
    }
    std::fprintf(stderr, "sonvale: the web engine ended unexpectedly; starting it again\n");
    start();
  }

  // Returns S_OK so that a completion handler can end with `return fail(...)`: the error goes to
  // the owner, not back to the engine.
  HRESULT fail(HRESULT error) {
    if (options_.on_failure) options_.on_failure(error);
    return S_OK;
  }

  template <typename Interface>
  static ComPtr<Interface> make_owned(const IID& iid, typename Handler<Interface>::Function function) {
    // Attach() takes over the reference from make_handler() without adding one. A temporary then
    // lets go at the end of the subscribing statement, and the engine's own reference keeps the
    // handler.
    ComPtr<Interface> handler;
    handler.Attach(make_handler<Interface>(iid, std::move(function)));
    return handler;
  }

  // Needs webview_ to be set; deliver() tests that first.
  std::string source() const {
    LPWSTR uri = nullptr;
    if (FAILED(webview_->get_Source(&uri))) return {};
    return take_text(uri);
  }

  HWND parent_;
  const WebView2Loader& loader_;
  std::wstring user_data_folder_;
  PageViewOptions options_;
  ResourceServer server_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
  RECT bounds_{};
  bool in_sight_ = false;
  bool wants_document_ = false;
  int restarts_ = 0;
  int reloads_in_a_row_ = 0;
};

}  // namespace

// Returns a view even when the engine cannot start; that failure arrives later through
// options.on_failure.
std::unique_ptr<PageView> make_web_view(HWND parent, const WebView2Loader& loader, std::wstring user_data_folder,
                                        PageViewOptions options) {
  return std::make_unique<WebView>(parent, loader, std::move(user_data_folder), std::move(options));
}

}  // namespace sonvale::win32
