#pragma once
namespace sonvale {

class CommandDispatcher;

/// The page's commands for the user's own sounds:
///   add_my_sounds: shows the desktop's file dialog and imports the chosen files;
///   import_dropped_sounds: imports the files last dropped on the window;
///   remove_my_sound {"file"}: deletes one sound's file.
/// The imports answer {"added","errors"} (see to_json); each file is held to the size
/// limit set when the program was built.
void register_my_sound_commands(CommandDispatcher& commands);

}  // namespace sonvale
