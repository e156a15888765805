#include "sounds/sound_commands.hpp"

#include "app/app_config.hpp"
#include "bridge/command_dispatcher.hpp"
#include "sounds/pack_installations.hpp"
#include "sounds/sound_pack_config.hpp"
#include "sounds/sound_pack_installer.hpp"
#include "sounds/sounds_status.hpp"

namespace sonvale {

namespace {

// The pack's address comes from the build (CMake cache variable SOUND_PACK_URL) and so
// do any extra certificate authority to trust (SOUND_PACK_CA_FILE, empty for the
// system's store) and the size limits; nothing at run time changes them.
PackRequest configured_pack_request() {
  PackRequest request;
  request.url = std::string(config::kSoundPackUrl);
  request.ca_file = std::string(config::kSoundPackCaFile);
  request.max_size = config::kSoundPackMaxSize;
  return request;
}

UnpackLimits configured_unpack_limits() {
  UnpackLimits limits;
  limits.max_total_size = config::kSoundPackMaxUnpackedSize;
  return limits;
}

}  // namespace

void register_sound_commands(CommandDispatcher& commands) {
  // The installations live as long as the program: a command may still run on a worker
  // thread when the program ends.
  static PackInstallations installations;
  commands.add("sounds_status", [](Shell& shell) { return sounds_status(shell); });
  commands.add("install_sounds", [](Shell& shell) {
    return installations.install(shell, configured_pack_request(), configured_unpack_limits());
  });
  commands.add("cancel_install_sounds", [](Shell&) -> CommandResult {
    installations.cancel();
    return nullptr;
  });
}

}  // namespace sonvale
