#pragma once
// A desktop without a screen for the tray logic: a main window whose answers the test
// sets, a shell with a real event bus that records what reaches the page, and a tray
// backend that keeps the menu it was given and lets the test click it.
#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "event_bus.hpp"
#include "shell.hpp"
#include "tray_backend.hpp"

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
};

struct SentEvent {
  std::string event;
  std::string payload;
  bool operator==(const SentEvent&) const = default;
};

class FakeShell : public Shell {
 public:
  explicit FakeShell(bool has_main_window = true) : has_window_(has_main_window) {
    events_.set_page_sink([this](const std::string& event, const std::string& payload) {
      std::lock_guard lock(mutex_);
      sent_.push_back({event, payload});
    });
  }

  FakeWindow main_window;
  std::optional<int> exit_code;

  Window* window(std::string_view label) override { return has_window_ && label == "main" ? &main_window : nullptr; }
  EventBus& events() override { return events_; }
  std::optional<std::filesystem::path> app_data_dir() const override { return std::nullopt; }
  void exit(int code) override { exit_code = code; }
  void run_on_main(std::function<void()> task) override { task(); }

  /// What the page received, in order; "ui://" events the test sent are left out.
  std::vector<SentEvent> sent_to_page() {
    std::lock_guard lock(mutex_);
    std::vector<SentEvent> out;
    for (const auto& sent : sent_)
      if (!sent.event.starts_with("ui://")) out.push_back(sent);
    return out;
  }
  void clear_sent() {
    std::lock_guard lock(mutex_);
    sent_.clear();
  }

  /// Emits an event as the interface does and waits until the host's listeners ran.
  void from_interface(const std::string& event, const std::string& payload) {
    events_.emit(event, payload);
    events_.flush();
  }

 private:
  bool has_window_;
  EventBus events_;
  std::mutex mutex_;
  std::vector<SentEvent> sent_;
};

class FakeTrayBackend : public TrayBackend {
 public:
  struct Record {
    std::mutex mutex;
    std::optional<TrayIconSpec> icon;
    std::shared_ptr<const TrayMenu> menu;
    int menus_set = 0;
    TrayHandlers handlers;
    bool fail_icon = false;
  };

  explicit FakeTrayBackend(std::shared_ptr<Record> record) : record_(std::move(record)) {}

  void create_icon(const TrayIconSpec& spec, std::shared_ptr<const TrayMenu> menu, TrayHandlers handlers) override {
    std::lock_guard lock(record_->mutex);
    if (record_->fail_icon) throw std::runtime_error("no notification area");
    record_->icon = spec;
    record_->menu = std::move(menu);
    record_->handlers = std::move(handlers);
  }
  void set_menu(std::shared_ptr<const TrayMenu> menu) override {
    std::lock_guard lock(record_->mutex);
    record_->menu = std::move(menu);
    ++record_->menus_set;
  }
  void item_changed(const TrayMenuItem&) override {}

 private:
  std::shared_ptr<Record> record_;
};

/// The shown menu, one line per entry: "id: text", "[x]"/"[ ]" for check items,
/// "(disabled)", "---" for a separator, submenu entries indented below their title.
inline std::vector<std::string> render(const std::vector<std::shared_ptr<TrayMenuItem>>& entries,
                                       const std::string& indent = "") {
  std::vector<std::string> lines;
  for (const auto& item : entries) {
    switch (item->kind()) {
      case MenuItemKind::Separator:
        lines.push_back(indent + "---");
        break;
      case MenuItemKind::Submenu: {
        lines.push_back(indent + item->text() + " >");
        for (auto& line : render(item->children(), indent + "  ")) lines.push_back(line);
        break;
      }
      case MenuItemKind::Check:
        lines.push_back(indent + item->id() + ": " + (item->checked() ? "[x] " : "[ ] ") + item->text());
        break;
      case MenuItemKind::Normal:
        lines.push_back(indent + item->id() + ": " + item->text() + (item->enabled() ? "" : " (disabled)"));
        break;
    }
  }
  return lines;
}

}  // namespace sonvale::testing
