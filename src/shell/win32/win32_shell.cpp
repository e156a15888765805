#include "win32_shell.hpp"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/window_placement.hpp"
#include "audio_file_chooser.hpp"
#include "bridge/event_bus.hpp"
#include "bridge/link_opener.hpp"
#include "bridge/page_bridge.hpp"
#include "engine_failure_dialog.hpp"
#include "main_thread.hpp"
#include "main_window.hpp"
#include "media_keys.hpp"
#include "resource_server.hpp"
#include "serving/document_server.hpp"
#include "single_instance.hpp"
#include "sounds/shipped_library.hpp"
#include "sounds/sounds_status.hpp"
#include "storage/data_dir.hpp"
#include "storage/json_store.hpp"
#include "tray/win32_tray_backend.hpp"
#include "web_view.hpp"
#include "webview2_loader.hpp"
#include "wide_text.hpp"
#ifdef SONVALE_AUTOMATION
#include "page_standin.hpp"
#endif

namespace sonvale::win32 {
namespace {

// The executable's icon group (resources/sonvale.rc).
constexpr int kIconResource = 1;

void open_with_system(const std::string& url) {
  if (!is_openable_link(url)) return;
  run_on_main([url] { ShellExecuteW(nullptr, L"open", widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL); });
}

std::vector<std::wstring> command_line() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> list;
  for (int i = 1; i < count; ++i) list.emplace_back(arguments[i]);
  LocalFree(arguments);
  return list;
}

// The engine's own files (its caches and the like) are this machine's, not the user's
// roaming data: they go to the local application-data folder.
std::wstring engine_folder(const std::string& app_id) {
  PWSTR local = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &local)))
    folder = std::wstring(local) + L"\\" + widen(app_id) + L"\\WebView2";
  CoTaskMemFree(local);
  return folder;
}

bool page_standin() {
#ifdef SONVALE_AUTOMATION
  return page_standin_requested();
#else
  return false;
#endif
}

class Win32Shell final : public Shell {
 public:
  Win32Shell(AppSetup setup, const WebView2Loader& loader)
      : setup_(std::move(setup)),
        loader_(loader),
        data_dir_(resolve_data_dir(setup_.app_id)),
        document_(setup_.document, [](const std::string& line) { OutputDebugStringW(widen(line + "\n").c_str()); }),
        stores_(data_dir_),
        bridge_(*this, *setup_.commands, stores_, open_with_system) {}

  Window* window(std::string_view label) override {
    return window_alive_ && label == setup_.main_window.label ? window_.get() : nullptr;
  }
  EventBus& events() override { return events_; }
  std::optional<std::filesystem::path> app_data_dir() const override { return data_dir_; }
  std::optional<std::filesystem::path> shipped_sounds_dir() const override { return shipped_sounds_dir_; }
  void exit(int code) override {
    post_to_main([this, code] {
      exit_code_ = code;
      quit_main_loop();
    });
  }
  void run_on_main(std::function<void()> task) override { post_to_main(std::move(task)); }
  std::unique_ptr<TrayBackend> create_tray_backend() override { return make_win32_tray_backend(); }
  std::unique_ptr<MediaControlsBackend> create_media_controls_backend() override {
    return make_media_keys_backend(media_keys_, [this] { return window_alive_ ? window_->handle() : nullptr; });
  }
  void choose_audio_files(std::function<void(ChosenFiles)> done) override {
    post_to_main([this, done = std::move(done)] {
      done(window_alive_ ? win32::choose_audio_files(window_->handle()) : std::vector<std::filesystem::path>{});
    });
  }
  std::vector<std::filesystem::path> take_dropped_files() override {
    std::lock_guard lock(dropped_mutex_);
    return std::exchange(dropped_files_, {});
  }

  /// Opens the main window and runs the start-up step once the loop serves it.
  void start() {
    MainWindow::Handlers handlers;
    handlers.on_event = [this](WindowEvent event) {
      return window_ && setup_.on_window_event ? setup_.on_window_event(*this, *window_, event) : false;
    };
    handlers.on_layout = [this](RECT client, bool in_sight) {
      if (view_) view_->place(client, in_sight);
    };
    handlers.on_moved = [this] {
      if (view_) view_->parent_moved();
    };
    handlers.on_focus = [this] {
      if (view_) view_->take_focus();
    };
    handlers.on_app_command = [this](int command) { return media_keys_->handle(command); };
    placement_ = std::make_unique<WindowPlacementMemory>(stores_, setup_.main_window);
    handlers.on_placed = [this](const WindowPlacement& placement) { placement_->remember(placement); };
    handlers.on_placement_settled = [this] { placement_->save(); };
    handlers.on_session_end = [this](bool) { end_session(); };
    window_ = std::make_unique<MainWindow>(setup_.main_window, placement_->initial(), kIconResource,
                                           std::move(handlers));

    PageViewOptions options;
    options.document = &document_;
    options.scope_roots = [this] { return readable_folders(*this); };
    options.on_page_message = [this](std::string text) {
      bridge_.handle(text, [this](std::string reply) { send_to_page(std::move(reply)); });
    };
    // The page hands a drop's files over with the message that asks for their import.
    options.on_page_files = [this](std::vector<std::filesystem::path> files) {
      std::lock_guard lock(dropped_mutex_);
      dropped_files_ = std::move(files);
    };
    options.open_link = open_with_system;
    options.on_media_key = [this](int command) { return media_keys_->handle(command); };
    // Reported from inside the engine's handlers: the dialog, a loop of its own, waits
    // until they have returned.
    options.on_failure = [this](HRESULT error) { post_to_main([this, error] { engine_failed(error); }); };
#ifdef SONVALE_AUTOMATION
    if (page_standin()) view_ = make_page_standin(std::move(options));
#endif
    if (!view_) view_ = make_web_view(window_->handle(), loader_, engine_folder(setup_.app_id), std::move(options));
    events_.set_page_sink([this](const std::string& event, const std::string& payload) {
      send_to_page(PageBridge::event_message(event, payload));
    });
#ifdef SONVALE_AUTOMATION
    // Test builds answer a ping so that tests can watch events cross in both directions.
    events_.listen("test://ping", [this](const std::string& payload) { events_.emit("test://pong", payload); });
#endif
    view_->load_document();

    window_->show();
    window_->focus();
    window_alive_ = true;

    // The start-up step runs once the loop is up and the window exists.
    post_to_main([this] {
      try {
        if (setup_.on_ready) setup_.on_ready(*this);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "sonvale: %s\n", error.what());
        exit_code_ = 1;
        quit_main_loop();
      }
    });
  }

  void request(AppRequest request) {
    if (window_alive_ && setup_.on_request) setup_.on_request(*this, request);
  }

  /// After the loop: closes the web view, writes the stores and gives the exit code.
  int finish() {
    // The icon goes first: the engine may take a moment to close.
    remove_tray_icons();
    window_alive_ = false;
    events_.set_page_sink(nullptr);
    view_.reset();
    drain_main_loop();
    save_stores();
    return exit_code_;
  }

 private:
  void save_stores() {
    stores_.save_all([](const std::string& line) { std::fprintf(stderr, "sonvale: %s\n", line.c_str()); });
  }

  // The session ends, or the Restart Manager closes the program: the process may be
  // ended as soon as this returns, so the stores (the window's placement with them) are
  // written and the icon taken away now; then the program ends as a Quit would.
  void end_session() {
    remove_tray_icons();
    save_stores();
    exit_code_ = 0;
    quit_main_loop();
  }

  void send_to_page(std::string message) {
    post_to_main([this, message = std::move(message)] {
      if (view_) view_->deliver(message);
    });
  }

  // The engine did not start (or ended for good): the window can show nothing.
  void engine_failed(HRESULT error) {
    if (engine_failed_) return;
    engine_failed_ = true;
    if (window_) ShowWindow(window_->handle(), SW_HIDE);
    show_engine_failure(nullptr, error);
    exit_code_ = kEngineFailureExitCode;
    quit_main_loop();
  }

  AppSetup setup_;
  const WebView2Loader& loader_;
  std::optional<std::filesystem::path> data_dir_;
  std::optional<std::filesystem::path> shipped_sounds_dir_ = locate_shipped_sounds_dir();
  DocumentServer document_;
  StoreRegistry stores_;
  EventBus events_;
  PageBridge bridge_;
  std::shared_ptr<MediaKeys> media_keys_ = std::make_shared<MediaKeys>();
  std::unique_ptr<WindowPlacementMemory> placement_;
  std::unique_ptr<MainWindow> window_;
  std::atomic<bool> window_alive_{false};
  std::unique_ptr<PageView> view_;
  bool engine_failed_ = false;
  std::mutex dropped_mutex_;
  std::vector<std::filesystem::path> dropped_files_;
  int exit_code_ = 0;
};

}  // namespace

int run(AppSetup setup) {
  // The engine's objects live on this thread, which runs the event loop.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const auto request = requested_action(command_line());

  // Nothing is written before the engine is known to be there: without it the program
  // shows why and ends.
  static const WebView2Loader loader;
  if (!page_standin()) {
    if (const HRESULT missing = loader.find_runtime(); FAILED(missing)) {
      show_engine_failure(nullptr, missing);
      return kEngineFailureExitCode;
    }
  }

  // A later start hands over to the running program and leaves.
  InstanceClaim claim = claim_instance(setup.app_id, request.value_or(AppRequest::ShowWindow));
  if (!claim.lock) return claim.exit_code;
  std::unique_ptr<InstanceLock> lock = std::move(claim.lock);

  init_main_thread();
  // The shell lives until the process ends: commands may still be running on worker
  // threads when the loop stops, and the process leaves without waiting for them. The
  // lock is held to the end too: a start while the stores are written waits for it.
  auto* shell = new Win32Shell(std::move(setup), loader);
  InstanceLock* held = lock.release();
  held->listen([shell](AppRequest request) { shell->request(request); });
  shell->start();
  run_main_loop();
  held->stop_listening();
  const int code = shell->finish();
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace sonvale::win32
