#pragma once
// A shell without a screen: a settable data directory, an optional window "main", and
// a real event bus whose "sounds://download_progress" payloads are collected.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "event_bus.hpp"
#include "shell.hpp"
#include "tray_contract.hpp"

namespace sonvale::testing {

class FakeWindow : public Window {
 public:
  std::optional<bool> is_visible() const override { return true; }
  std::optional<bool> is_minimised() const override { return false; }
  void show() override {}
  void hide() override {}
  void unminimise() override {}
  void minimise() override {}
  void focus() override {}
};

class FakeShell : public Shell {
 public:
  explicit FakeShell(std::optional<std::filesystem::path> data_dir, bool has_main_window = true)
      : data_dir_(std::move(data_dir)), has_main_window_(has_main_window) {
    events_.listen(kSoundsDownloadProgress, [this](const std::string& payload) {
      std::lock_guard lock(mutex_);
      progress_.push_back(payload);
    });
  }

  Window* window(std::string_view label) override {
    return has_main_window_ && label == "main" ? &window_ : nullptr;
  }
  EventBus& events() override { return events_; }
  std::optional<std::filesystem::path> app_data_dir() const override { return data_dir_; }
  void exit(int) override {}
  void run_on_main(std::function<void()> task) override { task(); }

  /// Every progress payload emitted so far, in order.
  std::vector<std::string> progress_reports() {
    events_.flush();
    std::lock_guard lock(mutex_);
    return progress_;
  }

 private:
  std::optional<std::filesystem::path> data_dir_;
  bool has_main_window_;
  FakeWindow window_;
  std::mutex mutex_;
  std::vector<std::string> progress_;
  // Last, so that it is destroyed first: its delivery thread finishes the queued
  // events, whose listener writes into the members above.
  EventBus events_;
};

}  // namespace sonvale::testing
