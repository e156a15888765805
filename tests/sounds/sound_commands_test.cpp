/*
 * Registers the sound commands with a dispatcher, checks that their names are case-sensitive, and
 * sends one status request through to its answer.
 */
#include "sounds/sound_commands.hpp"

#include <gtest/gtest.h>

#include <future>

#include "bridge/command_dispatcher.hpp"
#include "fake_shell.hpp"
#include "temp_dir.hpp"

namespace sonvale {
namespace {

TEST(SoundCommands, BothCommandsAreRegisteredAndStatusAnswers) {
  CommandDispatcher commands(1);
  register_sound_commands(commands);
  EXPECT_TRUE(commands.has("sounds_status"));
  EXPECT_TRUE(commands.has("install_sounds"));
  EXPECT_FALSE(commands.has("Sounds_Status"));

  testing::TempDir data_dir;
  testing::FakeShell shell(data_dir.path());
  // The answer arrives through a callback; get() blocks until it has run, so the captured promise
  // is still alive when it is set.
  std::promise<CommandResult> answer;
  commands.dispatch("sounds_status", shell, [&](CommandResult result) { answer.set_value(std::move(result)); });
  const CommandResult result = answer.get_future().get();
  ASSERT_TRUE(std::holds_alternative<nlohmann::ordered_json>(result));
  // The data directory is new and empty, so no pack can be found in it.
  EXPECT_EQ(std::get<nlohmann::ordered_json>(result)["installed"], false);
}

}  // namespace
}  // namespace sonvale
