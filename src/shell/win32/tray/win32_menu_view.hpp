#pragma once
// The tray menu as a Win32 popup menu. Event loop only.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tray/tray_menu.hpp"

namespace sonvale::win32 {

class Win32MenuView {
 public:
  Win32MenuView() = default;
  ~Win32MenuView();
  Win32MenuView(const Win32MenuView&) = delete;
  Win32MenuView& operator=(const Win32MenuView&) = delete;

  /// Shows `menu` from now on. While the menu is open the change waits until it closes.
  void show(std::shared_ptr<const TrayMenu> menu);
  /// Copies the item's text and mark to the menu, when the item is shown.
  void update(const TrayMenuItem* item);

  /// Opens the menu at `where` for `owner` and returns the id of the item chosen, none
  /// when the menu was dismissed.
  std::optional<std::string> open(HWND owner, POINT where);

  /// The menu as shown now.
  HMENU handle() const { return menu_; }

 private:
  struct Place {
    HMENU parent;
    UINT position;
  };
  void build();
  void fill(HMENU menu, const std::vector<std::shared_ptr<TrayMenuItem>>& entries);
  void apply(const TrayMenuItem& item, const Place& place);

  std::shared_ptr<const TrayMenu> shown_;
  std::shared_ptr<const TrayMenu> waiting_;  // arrived while the menu was open
  HMENU menu_ = nullptr;
  bool open_ = false;
  std::vector<const TrayMenuItem*> commands_;  // command id - 1 -> item
  std::unordered_map<const TrayMenuItem*, Place> places_;
};

}  // namespace sonvale::win32
