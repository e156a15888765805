#include "app/window_commands.hpp"

#include "app/app_config.hpp"
#include "app/window_events.hpp"
#include "bridge/command_dispatcher.hpp"

namespace sonvale {

void register_window_commands(CommandDispatcher& commands) {
  commands.add("quit", [](Shell& shell) -> CommandResult {
    shell.exit(0);
    return nullptr;
  });
  commands.add("close_window", [](Shell& shell) -> CommandResult {
    // Commands run off the event loop; the tray's window item is refreshed on it.
    shell.run_on_main([&shell] {
      if (Window* window = shell.window(config::kMainWindowLabel)) put_window_away(shell, *window);
    });
    return nullptr;
  });
}

}  // namespace sonvale
