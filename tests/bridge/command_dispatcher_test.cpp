/*
 * Checks that commands are found by exact name, run away from the caller's thread and answer
 * through a callback. A result holds either JSON or a failure with a text, and unknown names and
 * thrown exceptions also arrive as failures. The helper turns the callback into a blocking call,
 * which most checks use; the last test dispatches directly to keep one command waiting while
 * another runs.
 */
#include "bridge/command_dispatcher.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "fake_shell.hpp"

using namespace sonvale;
using sonvale::testing::FakeShell;

namespace {

CommandResult call(CommandDispatcher& commands, const std::string& name) {
  FakeShell shell;
  std::promise<CommandResult> answer;
  // The callback refers to locals of this function; waiting for the answer below keeps the shell
  // and the promise in place while the command runs.
  commands.dispatch(name, shell, [&](CommandResult result) { answer.set_value(std::move(result)); });
  return answer.get_future().get();
}

}  // namespace

TEST(CommandDispatcher, RunsCommandsByExactNameOffTheCallingThread) {
  CommandDispatcher commands;
  std::thread::id ran_on;
  commands.add("sounds_status", [&](Shell&) -> CommandResult {
    ran_on = std::this_thread::get_id();
    return nlohmann::ordered_json{{"installed", false}};
  });
  commands.add("install_sounds", [](Shell&) -> CommandResult { return CommandFailure{"下载失败: HTTP 404 Not Found"}; });

  auto ok = call(commands, "sounds_status");
  ASSERT_TRUE(std::holds_alternative<nlohmann::ordered_json>(ok));
  EXPECT_EQ(std::get<nlohmann::ordered_json>(ok)["installed"], false);
  // The worker wrote this id before its answer was delivered, so it can be read here without a
  // lock.
  EXPECT_NE(ran_on, std::this_thread::get_id());

  auto failed = call(commands, "install_sounds");
  ASSERT_TRUE(std::holds_alternative<CommandFailure>(failed));
  EXPECT_EQ(std::get<CommandFailure>(failed).text, "下载失败: HTTP 404 Not Found");

  // Wrong case, a trailing space and an empty name are all refused: names are neither folded nor
  // trimmed.
  for (const char* wrong : {"Sounds_Status", "SOUNDS_STATUS", "sounds_status ", "", "unknown"}) {
    auto refused = call(commands, wrong);
    ASSERT_TRUE(std::holds_alternative<CommandFailure>(refused)) << wrong;
    EXPECT_NE(std::get<CommandFailure>(refused).text.find("not found"), std::string::npos);
  }
}

TEST(CommandDispatcher, AThrowingCommandFailsWithItsMessage) {
  CommandDispatcher commands;
  commands.add("boom", [](Shell&) -> CommandResult { throw std::runtime_error("unknown path"); });
  auto result = call(commands, "boom");
  ASSERT_TRUE(std::holds_alternative<CommandFailure>(result));
  EXPECT_EQ(std::get<CommandFailure>(result).text, "unknown path");
}

TEST(CommandDispatcher, ASlowCommandDoesNotHoldUpAnother) {
  CommandDispatcher commands(2);
  std::promise<void> release;
  // A plain future cannot be copied into the command's lambda, a shared one can.
  auto released = release.get_future().share();
  commands.add("slow", [released](Shell&) -> CommandResult {
    released.wait();
    return nullptr;
  });
  commands.add("fast", [](Shell&) -> CommandResult { return 1; });
  FakeShell shell;
  std::promise<void> slow_done;
  commands.dispatch("slow", shell, [&](CommandResult) { slow_done.set_value(); });
  // This returns only if the fast command runs while the slow one still waits; with a single
  // worker the test would hang here.
  EXPECT_TRUE(std::holds_alternative<nlohmann::ordered_json>(call(commands, "fast")));
  release.set_value();
  // The slow command's callback refers to locals of this test, so its answer is awaited before
  // they go.
  slow_done.get_future().wait();
}
