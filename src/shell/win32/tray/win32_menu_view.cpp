/*
 * Builds a native popup menu from a TrayMenu and returns the id of the chosen item. A new menu is
 * built from scratch, filling two tables: command id to item, and item address to its place for
 * later text changes. Both point at items held through the shown menu. While the popup is open its
 * message loop can bring in another menu, which waits until the choice has been read.
 */
#include "win32_menu_view.hpp"

#include "wide_text.hpp"

namespace sonvale::win32 {
namespace {

// Menus take "&" as the mark of an access key: a preset named "A&B" shows as it is.
std::wstring plain_label(const std::string& text) {
  std::wstring label;
  for (wchar_t c : widen(text)) {
    label += c;
    // "A&B" becomes "A&&B", which the menu draws with one "&".
    if (c == L'&') label += L'&';
  }
  return label;
}

}  // namespace

Win32MenuView::~Win32MenuView() {
  if (menu_) DestroyMenu(menu_);
}

void Win32MenuView::show(std::shared_ptr<const TrayMenu> menu) {
  if (open_) {
    waiting_ = std::move(menu);
    return;
  }
  shown_ = std::move(menu);
  build();
}

void Win32MenuView::build() {
  // DestroyMenu takes the submenus with it, so only the top handle is kept.
  if (menu_) DestroyMenu(menu_);
  commands_.clear();
  places_.clear();
  menu_ = CreatePopupMenu();
  if (shown_) fill(menu_, shown_->entries);
}

void Win32MenuView::fill(HMENU menu, const std::vector<std::shared_ptr<TrayMenuItem>>& entries) {
  UINT position = 0;
  for (const auto& entry : entries) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    if (entry->kind() == MenuItemKind::Separator) {
      info.fMask = MIIM_FTYPE;
      info.fType = MFT_SEPARATOR;
    } else {
      info.fMask = MIIM_STRING | MIIM_STATE;
      info.dwTypeData = const_cast<wchar_t*>(L"");
      info.fState = entry->enabled() ? MFS_ENABLED : MFS_DISABLED;
      if (entry->kind() == MenuItemKind::Submenu) {
        HMENU submenu = CreatePopupMenu();
        fill(submenu, entry->children());
        info.fMask |= MIIM_SUBMENU;
        info.hSubMenu = submenu;
      } else {
        commands_.push_back(entry.get());
        info.fMask |= MIIM_ID;
        // Ids start at 1, since TrackPopupMenuEx returns 0 when nothing was chosen: the first
        // command gets 1 and sits at commands_[0].
        info.wID = static_cast<UINT>(commands_.size());
      }
    }
    InsertMenuItemW(menu, position, TRUE, &info);
    if (entry->kind() != MenuItemKind::Separator) {
      // Positions count separators too, and stay valid because a change of menu rebuilds it
      // instead of inserting or removing entries.
      places_[entry.get()] = Place{menu, position};
      apply(*entry, places_[entry.get()]);
    }
    ++position;
  }
}

void Win32MenuView::update(const TrayMenuItem* item) {
  // The pointer is only a key until it is found: an item of a replaced menu may be gone and must
  // not be dereferenced.
  if (auto found = places_.find(item); found != places_.end()) apply(*item, found->second);
}

void Win32MenuView::apply(const TrayMenuItem& item, const Place& place) {
  std::wstring label = plain_label(item.text());
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = label.data();
  if (item.kind() == MenuItemKind::Check) {
    info.fMask |= MIIM_STATE;
    // fState replaces the whole state, so the enabled part is given again with the mark.
    info.fState = (item.enabled() ? MFS_ENABLED : MFS_DISABLED) | (item.checked() ? MFS_CHECKED : MFS_UNCHECKED);
  }
  SetMenuItemInfoW(place.parent, place.position, TRUE, &info);
}

std::optional<std::string> Win32MenuView::open(HWND owner, POINT where) {
  if (!menu_) return std::nullopt;
  // The owner must be in the foreground, or the menu stays open when the user clicks
  // elsewhere; the posted message lets it close on the next click (as documented).
  SetForegroundWindow(owner);
  open_ = true;
  const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
  const UINT command = static_cast<UINT>(TrackPopupMenuEx(
      menu_, align | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, where.x, where.y, owner, nullptr));
  PostMessageW(owner, WM_NULL, 0, 0);
  open_ = false;
  std::optional<std::string> chosen;
  // Read before the waiting menu is built, because build clears commands_.
  if (command > 0 && command <= commands_.size()) chosen = commands_[command - 1]->id();
  if (waiting_) {
    shown_ = std::move(waiting_);
    waiting_.reset();
    build();
  }
  return chosen;
}

}  // namespace sonvale::win32
