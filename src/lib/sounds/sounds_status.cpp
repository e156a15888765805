#include "sounds/sounds_status.hpp"

#include <system_error>

#include "files/file_system.hpp"
#include "serving/percent_decode.hpp"
#include "shell.hpp"

namespace sonvale {

nlohmann::ordered_json to_json(const SoundsStatus& status) {
  nlohmann::ordered_json json;
  json["installed"] = status.installed;
  json["sounds_dir"] = status.sounds_dir;
  return json;
}

std::optional<std::filesystem::path> resolve_sounds_dir(const Shell& shell) {
  std::optional<std::filesystem::path> data_dir = shell.app_data_dir();
  if (!data_dir) return std::nullopt;
  // Appending never leaves a trailing separator, whatever form the data directory has;
  // the separators are the system's own ("\\" on Windows).
  return (*data_dir / "sounds").make_preferred();
}

bool sounds_installed(const std::filesystem::path& sounds_dir) {
  std::error_code error;
  return std::filesystem::exists(sounds_dir / kSoundPackMarker, error);
}

CommandResult sounds_status(const Shell& shell) {
  std::optional<std::filesystem::path> dir = resolve_sounds_dir(shell);
  if (!dir) return CommandFailure{kUnknownPathText};
  SoundsStatus status{sounds_installed(*dir), to_valid_utf8(files::path_to_utf8(*dir))};
  return to_json(status);
}

}  // namespace sonvale
