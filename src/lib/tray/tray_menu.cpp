/*
 * Creates menu entries and passes later changes of text or check mark to whoever displays them.
 * The four factories share one constructor and fill in the fields their kind has no use for. A
 * setter stores the value under the item's mutex, lets go of it, and then calls the sink, which
 * can read the new value back through the getters.
 */
#include "tray/tray_menu.hpp"

namespace sonvale {

// The sink is kept as a plain pointer and not owned, so it must outlive any use of the setters.
TrayMenuItem::TrayMenuItem(MenuItemKind kind, std::string id, std::string text, bool enabled, bool checked,
                           std::vector<std::shared_ptr<TrayMenuItem>> children, MenuChangeSink* sink)
    : kind_(kind),
      id_(std::move(id)),
      enabled_(enabled),
      children_(std::move(children)),
      sink_(sink),
      text_(std::move(text)),
      checked_(checked) {}

std::shared_ptr<TrayMenuItem> TrayMenuItem::normal(std::string id, std::string text, MenuChangeSink* sink,
                                                   bool enabled) {
  return std::make_shared<TrayMenuItem>(MenuItemKind::Normal, std::move(id), std::move(text), enabled, false,
                                        std::vector<std::shared_ptr<TrayMenuItem>>{}, sink);
}

std::shared_ptr<TrayMenuItem> TrayMenuItem::check(std::string id, std::string text, bool checked,
                                                  MenuChangeSink* sink) {
  return std::make_shared<TrayMenuItem>(MenuItemKind::Check, std::move(id), std::move(text), true, checked,
                                        std::vector<std::shared_ptr<TrayMenuItem>>{}, sink);
}

std::shared_ptr<TrayMenuItem> TrayMenuItem::submenu(std::string text,
                                                    std::vector<std::shared_ptr<TrayMenuItem>> children,
                                                    MenuChangeSink* sink) {
  return std::make_shared<TrayMenuItem>(MenuItemKind::Submenu, std::string(), std::move(text), true, false,
                                        std::move(children), sink);
}

// With a null sink, the setters still store their value but notify nobody.
std::shared_ptr<TrayMenuItem> TrayMenuItem::separator() {
  return std::make_shared<TrayMenuItem>(MenuItemKind::Separator, std::string(), std::string(), true, false,
                                        std::vector<std::shared_ptr<TrayMenuItem>>{}, nullptr);
}

std::string TrayMenuItem::text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

bool TrayMenuItem::checked() const {
  std::lock_guard lock(mutex_);
  return checked_;
}

void TrayMenuItem::set_text(std::string text) {
  {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
  }
  // The lock is released by now: std::mutex is not recursive, so a sink calling text() from
  // item_changed would otherwise lock it twice on one thread.
  if (sink_) sink_->item_changed(*this);
}

void TrayMenuItem::set_checked(bool checked) {
  {
    std::lock_guard lock(mutex_);
    checked_ = checked;
  }
  if (sink_) sink_->item_changed(*this);
}

}  // namespace sonvale
