#pragma once
// Where the sound library lives and whether the sound pack is installed. Everything is
// derived afresh on each call; nothing on disk is created or read.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/command_dispatcher.hpp"

namespace sonvale {

class Shell;

/// The failure text when the data directory cannot be determined.
inline constexpr const char* kUnknownPathText = "unknown path";

/// The file whose presence in the library means the pack is installed.
inline constexpr const char* kSoundPackMarker = "silence.wav";

struct SoundsStatus {
  bool installed = false;
  std::string sounds_dir;  // absolute, valid UTF-8, no trailing separator
};

/// "installed" first, then "sounds_dir".
nlohmann::ordered_json to_json(const SoundsStatus& status);

/// The data directory joined with "sounds"; none when the data directory is unknown.
std::optional<std::filesystem::path> resolve_sounds_dir(const Shell& shell);

/// Whether the marker exists in `sounds_dir`. Links are followed and any kind of object
/// counts (a directory named like the marker too); an error of the query means absent.
bool sounds_installed(const std::filesystem::path& sounds_dir);

/// The answer of `sounds_status`, also the last step of `install_sounds`.
CommandResult sounds_status(const Shell& shell);

}  // namespace sonvale
