/*
 * Decides which folder serves as the sound library by looking for the marker file, first in the
 * data directory's "sounds", then in the shipped folder. sounds_status turns the choice into JSON,
 * while readable_folders lists both places for file access. Nothing is cached, so a pack installed
 * meanwhile shows on the next call.
 */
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
  // The overload with an error code returns false on a failed query instead of throwing.
  return std::filesystem::exists(sounds_dir / kSoundPackMarker, error);
}

std::optional<std::filesystem::path> shipped_library_dir(const Shell& shell) {
  std::optional<std::filesystem::path> dir = shell.shipped_sounds_dir();
  if (!dir || !sounds_installed(*dir)) return std::nullopt;
  return dir->make_preferred();
}

CommandResult sounds_status(const Shell& shell) {
  std::optional<std::filesystem::path> dir = resolve_sounds_dir(shell);
  bool installed = dir && sounds_installed(*dir);
  if (!installed) {
    // Without a shipped library, dir keeps the data folder's path, so the answer still names a
    // folder beside installed = false.
    if (std::optional<std::filesystem::path> shipped = shipped_library_dir(shell)) {
      dir = std::move(shipped);
      installed = true;
    }
  }
  if (!dir) return CommandFailure{kUnknownPathText};
  // A POSIX path may hold any bytes, and nlohmann's dump throws by default on invalid UTF-8.
  SoundsStatus status{installed, to_valid_utf8(files::path_to_utf8(*dir))};
  return to_json(status);
}

std::vector<std::filesystem::path> readable_folders(const Shell& shell) {
  std::vector<std::filesystem::path> folders;
  if (std::optional<std::filesystem::path> data_dir = shell.app_data_dir()) folders.push_back(std::move(*data_dir));
  if (std::optional<std::filesystem::path> shipped = shipped_library_dir(shell)) folders.push_back(std::move(*shipped));
  return folders;
}

}  // namespace sonvale
