// The page says which language it speaks; the host's texts and the main window's title
// follow it for the rest of the program.
#include <gtest/gtest.h>

#include "app/app_setup.hpp"
#include "bridge/tray_contract.hpp"
#include "fake_shell.hpp"
#include "speaking.hpp"
#include "texts/host_texts.hpp"

namespace sonvale::testing {
namespace {

TEST(PageLanguage, TheHostsTextsAndTheWindowsTitleFollowThePage) {
  Speaking chinese(Language::zh);
  FakeShell shell;
  follow_page_language(shell);

  shell.from_interface(kUiLanguage, R"("en")");
  EXPECT_EQ(host_language(), Language::en);
  EXPECT_EQ(shell.main_window.shown_title(), "Sonvale Ambient Sounds");
  EXPECT_EQ(host_text(Text::download_failed), "Download failed.");

  for (const char* other : {R"("fr")", "null", "en", R"({"language":"zh"})"}) {
    shell.from_interface(kUiLanguage, other);
    EXPECT_EQ(host_language(), Language::en) << other;
  }

  shell.from_interface(kUiLanguage, R"("zh")");
  EXPECT_EQ(host_language(), Language::zh);
  EXPECT_EQ(shell.main_window.shown_title(), "Sonvale 环境音");
}

}  // namespace
}  // namespace sonvale::testing
