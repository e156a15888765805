#pragma once

namespace sonvale {

class CommandDispatcher;

/// Registers the sound library's commands, `sounds_status` and `install_sounds`.
void register_sound_commands(CommandDispatcher& commands);

}  // namespace sonvale
