#pragma once

namespace sonvale {

class CommandDispatcher;

/// Registers the sound library's commands: `sounds_status`, `install_sounds` (one
/// installation at a time) and `cancel_install_sounds` (stops the installations asked
/// for so far; answers null at once).
void register_sound_commands(CommandDispatcher& commands);

}  // namespace sonvale
