/*
 * Scans the arguments in order for a help or version request and returns the text for the caller
 * to print, or none so that start-up goes on.
 */
#include "app/command_line.hpp"

#include "app/app_config.hpp"
#include "texts/host_texts.hpp"

namespace sonvale {

std::optional<CommandLineAnswer> answer_command_line(std::span<const std::string_view> args) {
  // The first match wins: `--version --help` gives only the version.
  for (const std::string_view arg : args) {
    // Past "--" nothing is an option.
    if (arg == "--") break;
    if (arg == "--version") {
      return CommandLineAnswer{0, std::string(config::kProductName) + " " + std::string(config::kVersion) + "\n"};
    }
    if (arg == "--help" || arg == "-h" || arg == "-?") {
      return CommandLineAnswer{0, host_text(Text::command_line_help, {config::kProductName, config::kVersion})};
    }
  }
  return std::nullopt;
}

}  // namespace sonvale
