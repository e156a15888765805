#include "sound_commands.hpp"

#include "app_config.hpp"
#include "../command_dispatcher.hpp"
#include "sound_pack_config.hpp"
#include "sound_pack_installer.hpp"
#include "sounds_status.hpp"

namespace sonvale {

namespace {

// The pack's address comes from the build (CMake cache variable SOUND_PACK_URL) and so
// does any extra certificate authority to trust (SOUND_PACK_CA_FILE, empty for the
// system's store); nothing at run time changes either.
PackRequest configured_pack_request() {
  PackRequest request;
  request.url = std::string(config::kSoundPackUrl);
  request.ca_file = std::string(config::kSoundPackCaFile);
  return request;
}

}  // namespace

void register_sound_commands(CommandDispatcher& commands) {
  commands.add("sounds_status", [](Shell& shell) { return sounds_status(shell); });
  commands.add("install_sounds", [](Shell& shell) { return install_sound_pack(shell, configured_pack_request()); });
}

}  // namespace sonvale
