// The program's desktop controls together, as its start-up builds them: the media
// player's play-pause, the tray's play item and the desktop entry's "播放/暂停" share one
// toggle, so presses in a row alternate even before the interface has reported.
#include <gtest/gtest.h>

#include <memory>

#include "app/app_setup.hpp"
#include "bridge/tray_contract.hpp"
#include "fake_media_controls.hpp"
#include "fake_shell.hpp"
#include "fake_tray.hpp"
#include "texts/host_texts.hpp"
#include "tray/tray_texts.hpp"

using namespace sonvale;
using namespace sonvale::testing;

namespace {

std::string play_item_text(FakeTrayBackend::Record& tray) {
  std::lock_guard lock(tray.mutex);
  return tray.menu->entries.front()->text();
}

}  // namespace

// The start-up builds the one tray of the process: this is the only test of it here.
TEST(DesktopControls, PressesInARowAlternateWhicheverControlTheyComeFrom) {
  // Kept to the end of the process, as the tray and the media controls the start-up builds are.
  auto& shell = *new FakeShell;
  auto tray = std::make_shared<FakeTrayBackend::Record>();
  auto media = std::make_shared<FakeMediaBackend::Record>();
  shell.make_tray_backend = [tray] { return std::make_unique<FakeTrayBackend>(tray); };
  shell.make_media_controls_backend = [media] { return std::make_unique<FakeMediaBackend>(media); };
  AppSetup setup = make_app_setup();
  setup.on_ready(shell);
  shell.from_interface(kUiPlaying, "false");

  // Two media-key presses before the interface reports: play, then pause.
  media->handlers.on_command(MediaCommand::PlayPause);
  media->handlers.on_command(MediaCommand::PlayPause);
  shell.events().flush();
  EXPECT_EQ(shell.payloads_sent(kTraySetPlaying), (std::vector<std::string>{"true", "false"}));
  EXPECT_EQ(play_item_text(*tray), host_text(Text::tray_play));

  // The tray's item and the desktop action go on from there.
  tray->handlers.on_menu_choice(tray_text::kTogglePlayId);
  setup.on_request(shell, AppRequest::TogglePlay);
  media->handlers.on_command(MediaCommand::PlayPause);
  shell.events().flush();
  EXPECT_EQ(shell.payloads_sent(kTraySetPlaying), (std::vector<std::string>{"true", "false", "true", "false", "true"}));
  EXPECT_EQ(play_item_text(*tray), host_text(Text::tray_pause));
}
