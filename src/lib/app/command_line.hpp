#pragma once
// What the program answers on its own command line before it opens a window: its help
// and its version. Every other option is the desktop's application machinery's.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sonvale {

struct CommandLineAnswer {
  int exit_code = 0;
  /** Written to standard output. */
  std::string text;
};

/** The answer to `--help`/`-h` or `--version` among the arguments (after the program's name), in the
    host's language; none otherwise. */
std::optional<CommandLineAnswer> answer_command_line(std::span<const std::string_view> args);

}  // namespace sonvale
