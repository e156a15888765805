#pragma once
// The tray menu as plain data the product logic builds and changes from any thread.
// A platform backend shows it and learns of changes through MenuChangeSink.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sonvale {

class TrayMenuItem;

/// Told whenever a shown item's text or check mark changes; called from any thread,
/// with no lock of the item held.
class MenuChangeSink {
 public:
  virtual ~MenuChangeSink() = default;
  virtual void item_changed(const TrayMenuItem& item) = 0;
};

enum class MenuItemKind { Normal, Check, Submenu, Separator };

/// One entry of the menu. Its id, kind and children are fixed; text and check mark can
/// change from any thread and are read under the item's own small lock, so a backend
/// reading them on its event loop always sees a whole value.
class TrayMenuItem {
 public:
  TrayMenuItem(MenuItemKind kind, std::string id, std::string text, bool enabled, bool checked,
               std::vector<std::shared_ptr<TrayMenuItem>> children, MenuChangeSink* sink);

  static std::shared_ptr<TrayMenuItem> normal(std::string id, std::string text, MenuChangeSink* sink,
                                              bool enabled = true);
  static std::shared_ptr<TrayMenuItem> check(std::string id, std::string text, bool checked, MenuChangeSink* sink);
  static std::shared_ptr<TrayMenuItem> submenu(std::string text, std::vector<std::shared_ptr<TrayMenuItem>> children,
                                               MenuChangeSink* sink);
  static std::shared_ptr<TrayMenuItem> separator();

  MenuItemKind kind() const { return kind_; }
  const std::string& id() const { return id_; }
  bool enabled() const { return enabled_; }
  const std::vector<std::shared_ptr<TrayMenuItem>>& children() const { return children_; }

  std::string text() const;
  bool checked() const;
  void set_text(std::string text);
  void set_checked(bool checked);

 private:
  const MenuItemKind kind_;
  const std::string id_;
  const bool enabled_;
  const std::vector<std::shared_ptr<TrayMenuItem>> children_;
  MenuChangeSink* const sink_;
  mutable std::mutex mutex_;
  std::string text_;
  bool checked_;
};

/// A whole menu, top to bottom. Its shape never changes once made; a new shape is a new menu.
struct TrayMenu {
  std::vector<std::shared_ptr<TrayMenuItem>> entries;
};

}  // namespace sonvale
