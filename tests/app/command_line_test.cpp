/*
 * Checks which arguments get an immediate answer, a text with an exit code, and which yield
 * nothing so that the application handles them. Help is checked in two languages, Chinese first
 * and then English.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "app/app_config.hpp"
#include "speaking.hpp"

namespace sonvale {
namespace {

// Taking a vector lets each test pass a braced list; the program's own name is not part of it.
std::optional<CommandLineAnswer> answer(std::vector<std::string_view> args) { return answer_command_line(args); }

TEST(CommandLine, VersionNamesTheProgramAndItsVersion) {
  const auto version = answer({"--version"});
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->exit_code, 0);
  EXPECT_EQ(version->text, "Sonvale " + std::string(config::kVersion) + "\n");
}

TEST(CommandLine, HelpNamesTheCommandNotTheApplicationIdAndListsEveryOption) {
  // The action placed first shows that a help flag wins even when it isn't the first argument.
  for (const std::string_view flag : {"--help", "-h", "-?"}) {
    const auto help = answer({"--play-pause", flag});
    ASSERT_TRUE(help.has_value()) << flag;
    EXPECT_EQ(help->exit_code, 0);
    // Searching backwards from position 0 can match only there, so this tests the prefix.
    EXPECT_EQ(help->text.rfind("用法：sonvale [选项]\n", 0), 0u) << help->text;
    EXPECT_EQ(help->text.find(config::kAppId), std::string::npos) << help->text;
    for (const char* option : {"--show-window", "--play-pause", "--version", "--help"}) {
      EXPECT_NE(help->text.find(option), std::string::npos) << option;
    }
  }
}

TEST(CommandLine, LeavesEverythingElseToTheApplication) {
  // After "--", "--help" no longer counts as an option, and "--helpful" shows that a mere prefix
  // match isn't enough.
  for (const auto& args : std::vector<std::vector<std::string_view>>{
           {}, {"--play-pause"}, {"--show-window"}, {"--", "--help"}, {"--helpful"}, {"--gapplication-service"}}) {
    EXPECT_FALSE(answer(args).has_value()) << (args.empty() ? "(none)" : args.back());
  }
}

TEST(CommandLine, HelpIsInTheHostsLanguage) {
  testing::Speaking english(Language::en);
  const auto help = answer({"--help"});
  ASSERT_TRUE(help.has_value());
  EXPECT_EQ(help->text.rfind("Usage: sonvale [OPTION]\n\nSonvale " + std::string(config::kVersion) + ", ", 0), 0u)
      << help->text;
  for (const char* option : {"--show-window", "--play-pause", "--version", "--help"})
    EXPECT_NE(help->text.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace sonvale
