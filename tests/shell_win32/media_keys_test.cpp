/*
 * Checks that MediaKeys turns Windows app commands into MediaCommand values for the handler
 * published through its backend, and reports whether it took each one.
 */
#include "media_keys.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

using namespace sonvale;
using namespace sonvale::win32;

TEST(MediaKeys, MediaCommandsReachThePublishedPlayerOnly) {
  auto keys = std::make_shared<MediaKeys>();
  EXPECT_FALSE(keys->handle(APPCOMMAND_MEDIA_PLAY_PAUSE));  // nothing published yet

  std::vector<MediaCommand> received;
  auto backend = make_media_keys_backend(keys);
  // The backend was made from the same keys object, so publishing here changes what keys->handle
  // does below.
  backend->publish(MediaView{}, MediaControlsHandlers{[&](MediaCommand command) { received.push_back(command); }, {}});
  const struct {
    int app_command;
    bool handled;
  } cases[] = {{APPCOMMAND_MEDIA_PLAY_PAUSE, true}, {APPCOMMAND_MEDIA_PLAY, true},     {APPCOMMAND_MEDIA_PAUSE, true},
               {APPCOMMAND_MEDIA_STOP, true},       {APPCOMMAND_VOLUME_UP, false},     {APPCOMMAND_BROWSER_BACKWARD, false}};
  for (const auto& c : cases) EXPECT_EQ(keys->handle(c.app_command), c.handled) << c.app_command;
  // The volume and browser commands were not taken and must leave no entry here.
  EXPECT_EQ(received, (std::vector<MediaCommand>{MediaCommand::PlayPause, MediaCommand::Play, MediaCommand::Pause,
                                                 MediaCommand::Stop}));
}
