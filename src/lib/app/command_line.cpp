#include "app/command_line.hpp"

#include "app/app_config.hpp"

namespace sonvale {

std::optional<CommandLineAnswer> answer_command_line(std::span<const std::string_view> args) {
  for (const std::string_view arg : args) {
    // Past "--" nothing is an option.
    if (arg == "--") break;
    if (arg == "--version") {
      return CommandLineAnswer{0, std::string(config::kProductName) + " " + std::string(config::kVersion) + "\n"};
    }
    if (arg == "--help" || arg == "-h" || arg == "-?") {
      std::string text = "用法：sonvale [选项]\n\n";
      text += std::string(config::kProductName) + " " + std::string(config::kVersion) +
              "，环境音混音器。不带选项时打开窗口；已在运行时显示它的窗口。\n\n";
      text +=
          "选项：\n"
          "  --show-window   显示正在运行的 Sonvale 的窗口\n"
          "  --play-pause    播放或暂停正在运行的 Sonvale 的混音\n"
          "  --version       显示版本后退出\n"
          "  -h, --help      显示本帮助后退出\n\n"
          "窗口里的按键：空格 播放/暂停，Ctrl+W 关闭窗口，Ctrl+Q 退出。\n"
          "详见 man sonvale。\n";
      return CommandLineAnswer{0, text};
    }
  }
  return std::nullopt;
}

}  // namespace sonvale
