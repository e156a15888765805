#pragma once
#include "../command_dispatcher.hpp"
#include "pack_download.hpp"

namespace sonvale {

class Shell;

/// Downloads the sound pack, reporting progress as "sounds://download_progress" while
/// the window "main" exists, unpacks it into the data directory (the pack's "sounds/"
/// folder becomes the library) and answers with the library's new status. Any failure
/// ends the installation with its text; what was written before stays.
CommandResult install_sound_pack(Shell& shell, const PackRequest& request);

}  // namespace sonvale
