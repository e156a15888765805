#include "sound_commands.hpp"

#include "../command_dispatcher.hpp"

// Until the sound library lands both commands answer that it is not available yet.
namespace sonvale {
void register_sound_commands(CommandDispatcher& commands) {
  for (const char* name : {"sounds_status", "install_sounds"})
    commands.add(name, [](Shell&) -> CommandResult { return CommandFailure{"the sound library is not available yet"}; });
}
}  // namespace sonvale
