#pragma once
// The tray menu published over D-Bus (com.canonical.dbusmenu) for StatusNotifierItem
// hosts. Event loop only.
#include <libdbusmenu-glib/server.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "tray/tray_menu.hpp"

namespace sonvale::gtk {

class DbusMenuView {
 public:
  using OnChoice = std::function<void(const std::string& item_id)>;

  DbusMenuView(const char* object_path, OnChoice on_choice);
  ~DbusMenuView();
  DbusMenuView(const DbusMenuView&) = delete;
  DbusMenuView& operator=(const DbusMenuView&) = delete;

  void show(std::shared_ptr<const TrayMenu> menu);
  void update(const TrayMenuItem* item);

 private:
  void fill(DbusmenuMenuitem* parent, const std::vector<std::shared_ptr<TrayMenuItem>>& entries);
  static void apply(const TrayMenuItem& item, DbusmenuMenuitem* shown);
  static void on_activated(DbusmenuMenuitem* shown, guint timestamp, gpointer self);

  OnChoice on_choice_;
  DbusmenuServer* server_;
  DbusmenuMenuitem* root_ = nullptr;
  std::shared_ptr<const TrayMenu> shown_;
  std::unordered_map<const TrayMenuItem*, DbusmenuMenuitem*> items_;
};

/// A label as dbusmenu shows it: "_" marks a mnemonic there, so a literal one is doubled.
std::string dbusmenu_label(const std::string& text);

}  // namespace sonvale::gtk
