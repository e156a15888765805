#include "tray/win32_menu_view.hpp"

#include <gtest/gtest.h>

#include "wide_text.hpp"

using namespace sonvale;
using namespace sonvale::win32;

namespace {

struct Shown {
  std::string text;
  UINT state;
};

// What a menu shows at `position`: its label and its state flags.
Shown shown(HMENU menu, UINT position) {
  wchar_t label[128] = {};
  GetMenuStringW(menu, position, label, 128, MF_BYPOSITION);
  return {narrow(label), GetMenuState(menu, position, MF_BYPOSITION)};
}

class NoSink final : public MenuChangeSink {
  void item_changed(const TrayMenuItem&) override {}
};

}  // namespace

TEST(Win32MenuView, ShowsTheMenuAsItsItemsSayAndFollowsTheirChanges) {
  NoSink sink;
  auto play = TrayMenuItem::normal("toggle_play", "播放", &sink);
  auto preset = TrayMenuItem::check("preset_1", "雨 & 雷", true, &sink);
  auto hint = TrayMenuItem::normal("preset_empty_hint", "请先创建预设", &sink, false);
  auto menu = std::make_shared<TrayMenu>();
  menu->entries = {play, TrayMenuItem::separator(), TrayMenuItem::submenu("预设", {preset, hint}, &sink),
                   TrayMenuItem::normal("quit", "退出", &sink)};

  Win32MenuView view;
  view.show(menu);
  HMENU top = view.handle();
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(GetMenuItemCount(top), 4);
  EXPECT_EQ(shown(top, 0).text, "播放");
  EXPECT_TRUE(shown(top, 1).state & MF_SEPARATOR);
  EXPECT_EQ(shown(top, 3).text, "退出");

  HMENU presets = GetSubMenu(top, 2);
  ASSERT_NE(presets, nullptr);
  EXPECT_EQ(shown(top, 2).text, "预设");
  // "&" is shown as it is, not taken as the mark of an access key.
  EXPECT_EQ(shown(presets, 0).text, "雨 && 雷");
  EXPECT_TRUE(shown(presets, 0).state & MF_CHECKED);
  EXPECT_TRUE(shown(presets, 1).state & MF_GRAYED);

  play->set_text("暂停");
  preset->set_checked(false);
  view.update(play.get());
  view.update(preset.get());
  EXPECT_EQ(shown(top, 0).text, "暂停");
  EXPECT_FALSE(shown(presets, 0).state & MF_CHECKED);

  // A new menu replaces the old one; items of the old one are no longer updated.
  auto smaller = std::make_shared<TrayMenu>();
  smaller->entries = {TrayMenuItem::normal("quit", "退出", &sink)};
  view.show(smaller);
  view.update(play.get());
  ASSERT_EQ(GetMenuItemCount(view.handle()), 1);
  EXPECT_EQ(shown(view.handle(), 0).text, "退出");
}
