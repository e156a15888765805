#pragma once
// The tray menu as a GtkMenu: used by the XEmbed tray icon and when a desktop asks the
// program to open its menu itself. Event loop only.
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "tray/tray_menu.hpp"

namespace sonvale::gtk {

class GtkMenuView {
 public:
  using OnChoice = std::function<void(const std::string& item_id)>;

  explicit GtkMenuView(OnChoice on_choice);
  ~GtkMenuView();
  GtkMenuView(const GtkMenuView&) = delete;
  GtkMenuView& operator=(const GtkMenuView&) = delete;

  /// Replaces the items; the menu object stays the same, so an open menu just changes.
  void show(std::shared_ptr<const TrayMenu> menu);
  /// Copies the item's text and mark to its widget, when the item is shown.
  void update(const TrayMenuItem* item);

  GtkMenu* menu() const { return menu_; }

 private:
  void fill(GtkMenuShell* shell, const std::vector<std::shared_ptr<TrayMenuItem>>& entries);
  void apply(const TrayMenuItem& item, GtkWidget* widget);
  static void on_activate(GtkMenuItem* widget, gpointer self);

  OnChoice on_choice_;
  GtkMenu* menu_;
  std::shared_ptr<const TrayMenu> shown_;
  std::unordered_map<const TrayMenuItem*, GtkWidget*> widgets_;
  bool applying_ = false;  // setting a check mark activates the item; those are not choices
};

}  // namespace sonvale::gtk
