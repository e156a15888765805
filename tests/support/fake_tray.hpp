/*
 * Takes the place of the desktop's tray in tests: FakeTrayBackend writes what it is told into a
 * shared Record, and render turns menu entries into text lines that a test can compare. The test
 * keeps its own pointer to the Record, so it can read the menu and tooltips and call the stored
 * handlers while the code under test owns the backend. The recording methods hold the Record's
 * mutex, and a test that reads while another thread may write has to hold it too.
 */
#pragma once
// A tray backend that keeps the menu it was given and lets the test click it.
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tray/tray_backend.hpp"

namespace sonvale::testing {

class FakeTrayBackend : public TrayBackend {
 public:
  struct Record {
    std::mutex mutex;
    // Empty until create_icon has succeeded.
    std::optional<TrayIconSpec> icon;
    std::shared_ptr<const TrayMenu> menu;
    // Counts set_menu calls alone; the menu handed to create_icon leaves it at 0.
    int menus_set = 0;
    std::vector<TrayTooltip> tooltips_set;
    TrayHandlers handlers;
    // Set before create_icon to make it throw; nothing has been recorded by then.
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
  void set_tooltip(TrayTooltip tooltip) override {
    std::lock_guard lock(record_->mutex);
    record_->tooltips_set.push_back(std::move(tooltip));
  }
  // Nothing to record: render reads texts and check marks from the shared items when it is called.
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
