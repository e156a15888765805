/*
 * Mirrors a TrayMenu as a tree of dbusmenu items and reports activated items by their id. show
 * builds a whole new tree and swaps it in, while update refreshes a single item in place. Both
 * rely on items_, which maps the entries of the current menu to their published counterparts;
 * shown_ keeps those entries alive and root_ keeps the counterparts alive, so the three must
 * change together.
 */
#include "dbus_menu_view.hpp"

#include <libdbusmenu-glib/client.h>
#include <libdbusmenu-glib/menuitem.h>

namespace sonvale::gtk {
namespace {
constexpr const char* kItemKey = "sonvale-tray-item";
}

// Each underscore is written twice, so "my_mix" becomes "my__mix". The reserved size is only a
// starting point; the string grows when there are underscores.
std::string dbusmenu_label(const std::string& text) {
  std::string label;
  label.reserve(text.size());
  for (char c : text) {
    label += c;
    if (c == '_') label += '_';
  }
  return label;
}

DbusMenuView::DbusMenuView(const char* object_path, OnChoice on_choice)
    : on_choice_(std::move(on_choice)), server_(dbusmenu_server_new(object_path)) {}

// root_ is still null if show was never called.
DbusMenuView::~DbusMenuView() {
  if (root_) g_object_unref(root_);
  g_object_unref(server_);
}

// The old root is released only after the server has been given the new one. items_ is emptied
// before shown_ lets go of the old entries, so no key outlives its entry. A null menu publishes an
// empty root.
void DbusMenuView::show(std::shared_ptr<const TrayMenu> menu) {
  DbusmenuMenuitem* previous = root_;
  items_.clear();
  root_ = dbusmenu_menuitem_new();
  shown_ = std::move(menu);
  if (shown_) fill(root_, shown_->entries);
  dbusmenu_server_set_root(server_, root_);
  if (previous) g_object_unref(previous);
}

// Calls itself for submenus, so a submenu's children are complete before the submenu is attached
// to its parent.
void DbusMenuView::fill(DbusmenuMenuitem* parent, const std::vector<std::shared_ptr<TrayMenuItem>>& entries) {
  for (const auto& entry : entries) {
    DbusmenuMenuitem* shown = dbusmenu_menuitem_new();
    switch (entry->kind()) {
      case MenuItemKind::Separator:
        dbusmenu_menuitem_property_set(shown, DBUSMENU_MENUITEM_PROP_TYPE, DBUSMENU_CLIENT_TYPES_SEPARATOR);
        break;
      case MenuItemKind::Check:
        dbusmenu_menuitem_property_set(shown, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE, DBUSMENU_MENUITEM_TOGGLE_CHECK);
        break;
      case MenuItemKind::Submenu:
        dbusmenu_menuitem_property_set(shown, DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY,
                                       DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
        fill(shown, entry->children());
        break;
      case MenuItemKind::Normal:
        break;
    }
    // Separators get no label, no key and no place in items_, so update and on_activated pass them
    // by.
    if (entry->kind() != MenuItemKind::Separator) {
      dbusmenu_menuitem_property_set_bool(shown, DBUSMENU_MENUITEM_PROP_ENABLED, entry->enabled());
      g_object_set_data(G_OBJECT(shown), kItemKey, entry.get());
      items_[entry.get()] = shown;
      apply(*entry, shown);
      // Submenu items only open their children and are not choices, so they get no handler.
      if (entry->kind() != MenuItemKind::Submenu)
        g_signal_connect(shown, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_activated), this);
    }
    dbusmenu_menuitem_child_append(parent, shown);
    g_object_unref(shown);  // the parent holds it
  }
}

// The pointer serves as a bare key until it is found, so an item of a replaced menu is ignored
// without being read. Only label and mark are refreshed; the enabled state is set in fill and
// changes with the next show.
void DbusMenuView::update(const TrayMenuItem* item) {
  if (auto found = items_.find(item); found != items_.end()) apply(*item, found->second);
}

void DbusMenuView::apply(const TrayMenuItem& item, DbusmenuMenuitem* shown) {
  dbusmenu_menuitem_property_set(shown, DBUSMENU_MENUITEM_PROP_LABEL, dbusmenu_label(item.text()).c_str());
  if (item.kind() == MenuItemKind::Check)
    dbusmenu_menuitem_property_set_int(shown, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                       item.checked() ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                                      : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
}

void DbusMenuView::on_activated(DbusmenuMenuitem* shown, guint, gpointer self) {
  auto* view = static_cast<DbusMenuView*>(self);
  // This address may belong to an entry that is already gone, so it must not be read before items_
  // confirms it.
  auto* item = static_cast<const TrayMenuItem*>(g_object_get_data(G_OBJECT(shown), kItemKey));
  // Clicks on items of a menu already replaced are late; the user saw another menu.
  if (!item || !view->items_.contains(item)) return;
  view->on_choice_(item->id());
}

}  // namespace sonvale::gtk
