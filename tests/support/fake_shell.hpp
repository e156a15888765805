#pragma once
// A desktop without a screen for the host's tests: a main window whose answers the test
// sets and whose requests it records, a data directory the test chooses, and a real
// event bus whose events to the page are recorded in order.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/event_bus.hpp"
#include "media_controls/media_controls_backend.hpp"
#include "shell.hpp"
#include "tray/tray_backend.hpp"

namespace sonvale::testing {

/// Answers may be read from the bus's thread while the test changes them, as the real
/// window's are; requests come from the test's thread only.
class FakeWindow : public Window {
 public:
  std::atomic<std::optional<bool>> visible{true};
  std::atomic<std::optional<bool>> minimised{false};
  std::vector<std::string> requests;

  std::optional<bool> is_visible() const override { return visible.load(); }
  std::optional<bool> is_minimised() const override { return minimised.load(); }
  void show() override {
    requests.push_back("show");
    visible = true;
  }
  void hide() override {
    requests.push_back("hide");
    visible = false;
  }
  void unminimise() override {
    requests.push_back("unminimise");
    minimised = false;
  }
  void minimise() override {
    requests.push_back("minimise");
    minimised = true;
  }
  void focus() override { requests.push_back("focus"); }
  /// Asked from the bus's thread: kept apart from the requests.
  void set_title(std::string text) override {
    std::lock_guard lock(title_lock);
    title = std::move(text);
  }
  std::string shown_title() {
    std::lock_guard lock(title_lock);
    return title;
  }

 private:
  std::mutex title_lock;
  std::string title;
};

struct SentEvent {
  std::string event;
  std::string payload;
  bool operator==(const SentEvent&) const = default;
};

/// Tasks for the event loop run at once, on the caller's thread.
class FakeShell : public Shell {
 public:
  explicit FakeShell(std::optional<std::filesystem::path> data_dir = std::nullopt, bool has_main_window = true)
      : data_dir(std::move(data_dir)), has_main_window_(has_main_window) {
    events_.set_page_sink([this](const std::string& event, const std::string& payload) {
      std::lock_guard lock(mutex_);
      sent_.push_back({event, payload});
    });
  }

  /// What app_data_dir() answers; the test may change it between calls.
  std::optional<std::filesystem::path> data_dir;
  /// What shipped_sounds_dir() answers: none unless the test sets it.
  std::optional<std::filesystem::path> shipped_dir;
  FakeWindow main_window;
  std::optional<int> exit_code;

  Window* window(std::string_view label) override {
    return has_main_window_ && label == "main" ? &main_window : nullptr;
  }
  EventBus& events() override { return events_; }
  std::optional<std::filesystem::path> app_data_dir() const override { return data_dir; }
  std::optional<std::filesystem::path> shipped_sounds_dir() const override { return shipped_dir; }
  void exit(int code) override { exit_code = code; }
  void run_on_main(std::function<void()> task) override { task(); }
  /// The backends the program's own start-up gets for its tray and media controls; none
  /// unless the test sets them (tests of one part hand it its fake backend directly).
  std::function<std::unique_ptr<TrayBackend>()> make_tray_backend;
  std::function<std::unique_ptr<MediaControlsBackend>()> make_media_controls_backend;

  std::unique_ptr<TrayBackend> create_tray_backend() override {
    return make_tray_backend ? make_tray_backend() : nullptr;
  }
  std::unique_ptr<MediaControlsBackend> create_media_controls_backend() override {
    return make_media_controls_backend ? make_media_controls_backend() : nullptr;
  }

  /// What the page received, in order; "ui://" events (the interface's own) are left out.
  std::vector<SentEvent> sent_to_page() {
    std::lock_guard lock(mutex_);
    std::vector<SentEvent> out;
    for (const auto& sent : sent_)
      if (!sent.event.starts_with("ui://")) out.push_back(sent);
    return out;
  }
  /// The payloads of one event the page received, in order.
  std::vector<std::string> payloads_sent(std::string_view event) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& sent : sent_)
      if (sent.event == event) out.push_back(sent.payload);
    return out;
  }

  /// Emits an event as the interface does and waits until the host's listeners ran.
  void from_interface(const std::string& event, const std::string& payload) {
    events_.emit(event, payload);
    events_.flush();
  }

 private:
  bool has_main_window_;
  std::mutex mutex_;
  std::vector<SentEvent> sent_;
  EventBus events_;
};

}  // namespace sonvale::testing
