#include "gtk_shell.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "already_running_dialog.hpp"
#include "app/command_line.hpp"
#include "app/data_dir_claim.hpp"
#include "bridge/event_bus.hpp"
#include "bridge/link_opener.hpp"
#include "audio_file_chooser.hpp"
#include "bridge/page_bridge.hpp"
#include "main_thread.hpp"
#include "app/window_placement.hpp"
#include "main_window.hpp"
#include "mpris_player.hpp"
#include "schemes.hpp"
#include "serving/document_server.hpp"
#include "single_instance.hpp"
#include "sounds/shipped_library.hpp"
#include "sounds/sounds_status.hpp"
#include "storage/data_dir.hpp"
#include "storage/json_store.hpp"
#include "tray/linux_tray_backend.hpp"
#include "web_view.hpp"

namespace sonvale::gtk {
namespace {

constexpr guint kPlacementSettleMs = 500;

void open_with_system(const std::string& url) {
  if (!is_openable_link(url)) return;
  run_on_main([url] {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) g_clear_error(&error);
  });
}

class GtkShell final : public Shell {
 public:
  GtkShell(AppSetup setup, GtkApplication* app, std::optional<std::filesystem::path> data_dir)
      : app_(app),
        setup_(std::move(setup)),
        data_dir_(std::move(data_dir)),
        document_(setup_.document, [](const std::string& line) { g_debug("%s", line.c_str()); }),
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
      g_application_quit(G_APPLICATION(app_));
    });
  }
  void run_on_main(std::function<void()> task) override { post_to_main(std::move(task)); }
  std::unique_ptr<TrayBackend> create_tray_backend() override { return make_linux_tray_backend(); }
  std::unique_ptr<MediaControlsBackend> create_media_controls_backend() override { return make_mpris_player(); }
  void choose_audio_files(std::function<void(ChosenFiles)> done) override {
    post_to_main([this, done = std::move(done)]() mutable {
      if (!window_alive_) {
        done(std::vector<std::filesystem::path>{});
        return;
      }
      gtk::choose_audio_files(window_->widget(), [done = std::move(done)](std::vector<std::filesystem::path> files) {
        done(std::move(files));
      });
    });
  }
  std::vector<std::filesystem::path> take_dropped_files() override {
    std::lock_guard lock(dropped_mutex_);
    return std::exchange(dropped_files_, {});
  }

  /// Opens the main window and runs the start-up step once the loop serves it.
  void start() {
    placement_ = std::make_unique<WindowPlacementMemory>(stores_, setup_.main_window);
    window_ = std::make_unique<MainWindow>(
        setup_.main_window, placement_->initial(),
        [this](WindowEvent event) {
          return setup_.on_window_event ? setup_.on_window_event(*this, *window_, event) : false;
        },
        [this](const WindowPlacement& placement) { remember_placement(placement); });
    set_window_icon();
    gtk_application_add_window(app_, window_->widget());

    WebViewOptions options;
    options.document = &document_;
    options.scope_roots = [this] { return readable_folders(*this); };
    options.on_page_message = [this](std::string text) {
      bridge_.handle(text, [this](std::string reply) { send_to_page(std::move(reply)); });
    };
    options.open_link = open_with_system;
    // The page is told of a drop by the engine and then asks for its files.
    options.on_drag_files = [this](std::vector<std::filesystem::path> files) {
      std::lock_guard lock(dropped_mutex_);
      dropped_files_ = std::move(files);
    };
    view_ = std::make_unique<WebView>(std::move(options));
    gtk_container_add(GTK_CONTAINER(window_->widget()), view_->widget());
    events_.set_page_sink([this](const std::string& event, const std::string& payload) {
      send_to_page(PageBridge::event_message(event, payload));
    });
#ifdef SONVALE_AUTOMATION
    // Test builds answer a ping so that tests can watch events cross in both directions.
    events_.listen("test://ping", [this](const std::string& payload) { events_.emit("test://pong", payload); });
#endif
    view_->load(kDocumentEntry);

    gtk_widget_show_all(GTK_WIDGET(window_->widget()));
    window_->focus();
    window_alive_ = true;

    // The start-up step runs once the loop is up and the window exists.
    post_to_main([this] {
      try {
        if (setup_.on_ready) setup_.on_ready(*this);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "sonvale: %s\n", error.what());
        exit_code_ = 1;
        g_application_quit(G_APPLICATION(app_));
      }
    });
  }

  void request(AppRequest request) {
    if (window_alive_ && setup_.on_request) setup_.on_request(*this, request);
  }

  /// After the loop: closes the web view, writes the stores and gives the exit code.
  int finish() {
    // Close the web view so its processes end cleanly, then write the stores.
    window_alive_ = false;
    events_.set_page_sink(nullptr);
    view_.reset();
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    stores_.save_all([](const std::string& line) { std::fprintf(stderr, "sonvale: %s\n", line.c_str()); });
    return exit_code_;
  }

 private:
  void send_to_page(std::string message) {
    post_to_main([this, message = std::move(message)] {
      if (view_) view_->deliver(message);
    });
  }

  // A resize by hand sends many changes: the last one is written once it has settled.
  void remember_placement(const WindowPlacement& placement) {
    placement_->remember(placement);
    if (placement_save_) g_source_remove(placement_save_);
    placement_save_ = g_timeout_add(
        kPlacementSettleMs,
        [](gpointer self) -> gboolean {
          auto* shell = static_cast<GtkShell*>(self);
          shell->placement_save_ = 0;
          shell->placement_->save();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void set_window_icon() {
    auto served = document_.serve("/favicon.png");
    if (!served || served->path != "favicon.png") return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(loader, served->body.data(), served->body.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      gtk_window_set_icon(window_->widget(), gdk_pixbuf_loader_get_pixbuf(loader));
    }
    g_object_unref(loader);
  }

  GtkApplication* app_;
  AppSetup setup_;
  std::optional<std::filesystem::path> data_dir_;
  std::optional<std::filesystem::path> shipped_sounds_dir_ = locate_shipped_sounds_dir();
  DocumentServer document_;
  StoreRegistry stores_;
  EventBus events_;
  PageBridge bridge_;
  std::unique_ptr<WindowPlacementMemory> placement_;
  guint placement_save_ = 0;
  std::unique_ptr<MainWindow> window_;
  std::atomic<bool> window_alive_{false};
  std::unique_ptr<WebView> view_;
  int exit_code_ = 0;
  std::mutex dropped_mutex_;
  std::vector<std::filesystem::path> dropped_files_;
};

}  // namespace

int run(AppSetup setup, int argc, char** argv) {
  // Help and version need no display and are the program's own, named "sonvale" rather
  // than by the application id the desktop's option parser would print.
  const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
  if (const auto answer = answer_command_line(args)) {
    std::fputs(answer->text.c_str(), stdout);
    return answer->exit_code;
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "sonvale: cannot open a display\n");
    return 1;
  }
  g_set_prgname(setup.app_id.c_str());
  g_set_application_name("Sonvale");
  // The shell lives until the process ends: commands may still be running on worker
  // threads when the loop stops, and the process leaves without waiting for them. A
  // later start builds none: it hands over to the running program and leaves.
  GtkShell* shell = nullptr;
  bool data_dir_in_use = false;
  const std::string app_id = setup.app_id;
  const int status = run_single_instance(
      app_id, argc, argv,
      {[&](GtkApplication* app) {
         // Another program may hold the data folder where no session bus let this start
         // hand over to it: then nothing of it is touched, the stores least of all.
         auto data_dir = resolve_data_dir(app_id);
         if (data_dir && !claim_data_dir(*data_dir)) {
           data_dir_in_use = true;
           show_already_running_dialog();
           g_application_quit(G_APPLICATION(app));
           return;
         }
         shell = new GtkShell(std::move(setup), app, std::move(data_dir));
         shell->start();
       },
       [&](AppRequest request) {
         if (shell) shell->request(request);
       }});
  const int code = shell ? shell->finish() : data_dir_in_use ? 1 : status;
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace sonvale::gtk
