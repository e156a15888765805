/*
 * Keeps one GtkMenu for the life of the view and fills it from a TrayMenu. show replaces the
 * widgets, update refreshes one of them, and on_activate turns a click into a call of on_choice_
 * with the item's id. widgets_ ties the entries held by shown_ to their widgets and also tells
 * whether an activation belongs to the current menu. Check marks follow the TrayMenuItem, not
 * GTK's own toggling.
 */
#include "gtk_menu_view.hpp"

namespace sonvale::gtk {
namespace {
constexpr const char* kItemKey = "sonvale-tray-item";
}

GtkMenuView::GtkMenuView(OnChoice on_choice)
    : on_choice_(std::move(on_choice)), menu_(GTK_MENU(gtk_menu_new())) {
  // The view holds its own reference, so menu_ stays valid until the destructor destroys the
  // widget and then drops it.
  g_object_ref_sink(menu_);
}

GtkMenuView::~GtkMenuView() {
  gtk_widget_destroy(GTK_WIDGET(menu_));
  g_object_unref(menu_);
}

void GtkMenuView::show(std::shared_ptr<const TrayMenu> menu) {
  // The returned list is a separate copy, so destroying the children while walking it does no
  // harm; g_list_free releases the list alone.
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu_));
  for (GList* child = children; child; child = child->next) gtk_widget_destroy(GTK_WIDGET(child->data));
  g_list_free(children);
  widgets_.clear();
  shown_ = std::move(menu);
  if (shown_) fill(GTK_MENU_SHELL(menu_), shown_->entries);
  // New widgets start hidden. For a GtkMenu this shows the items but does not pop the menu up.
  gtk_widget_show_all(GTK_WIDGET(menu_));
}

void GtkMenuView::fill(GtkMenuShell* shell, const std::vector<std::shared_ptr<TrayMenuItem>>& entries) {
  for (const auto& entry : entries) {
    GtkWidget* widget = nullptr;
    // Labels are set as plain text: "_" and "&" in a preset name stay as they are.
    switch (entry->kind()) {
      case MenuItemKind::Separator:
        widget = gtk_separator_menu_item_new();
        break;
      case MenuItemKind::Check:
        widget = gtk_check_menu_item_new_with_label("");
        break;
      case MenuItemKind::Normal:
        widget = gtk_menu_item_new_with_label("");
        break;
      case MenuItemKind::Submenu: {
        widget = gtk_menu_item_new_with_label("");
        GtkWidget* submenu = gtk_menu_new();
        fill(GTK_MENU_SHELL(submenu), entry->children());
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
        break;
      }
    }
    if (entry->kind() != MenuItemKind::Separator) {
      gtk_widget_set_sensitive(widget, entry->enabled());
      // A plain pointer without ownership: shown_ keeps the entry alive, and on_activate checks it
      // against widgets_ before reading it.
      g_object_set_data(G_OBJECT(widget), kItemKey, entry.get());
      widgets_[entry.get()] = widget;
      apply(*entry, widget);
      // Connected after apply, so setting the first label and mark cannot reach on_activate.
      if (entry->kind() != MenuItemKind::Submenu) g_signal_connect(widget, "activate", G_CALLBACK(on_activate), this);
    }
    gtk_menu_shell_append(shell, widget);
  }
}

void GtkMenuView::update(const TrayMenuItem* item) {
  if (auto found = widgets_.find(item); found != widgets_.end()) apply(*item, found->second);
}

void GtkMenuView::apply(const TrayMenuItem& item, GtkWidget* widget) {
  gtk_menu_item_set_label(GTK_MENU_ITEM(widget), item.text().c_str());
  if (item.kind() == MenuItemKind::Check) {
    // gtk_check_menu_item_set_active emits "activate" when the state changes. The flag makes
    // on_activate return at once, otherwise each mark set by the program would be reported as a
    // choice.
    applying_ = true;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked());
    applying_ = false;
  }
}

void GtkMenuView::on_activate(GtkMenuItem* widget, gpointer self) {
  auto* view = static_cast<GtkMenuView*>(self);
  if (view->applying_) return;
  auto* item = static_cast<const TrayMenuItem*>(g_object_get_data(G_OBJECT(widget), kItemKey));
  if (!item || !view->widgets_.contains(item)) return;
  // Copied so that the id stays valid if on_choice_ leads to this menu being replaced. For a check
  // item with checked() false, a click makes GTK set the mark, the next step clears it again, and
  // the mark returns only once the item itself is checked and update runs.
  const std::string id = item->id();
  // GTK flips a check mark on its own; the tray logic decides what is marked.
  if (item->kind() == MenuItemKind::Check) view->apply(*item, GTK_WIDGET(widget));
  view->on_choice_(id);
}

}  // namespace sonvale::gtk
