#pragma once
// Where the sound library lives and whether it is there: a sound pack the user
// downloaded into the data folder, else the library shipped with the program. Everything
// is derived afresh on each call; nothing on disk is created or read.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

/// The shell's shipped folder when it holds a library (its marker); none otherwise.
std::optional<std::filesystem::path> shipped_library_dir(const Shell& shell);

/// The answer of `sounds_status`, also the last step of `install_sounds`: the data
/// folder's library when a pack is installed there (it takes precedence), else the
/// shipped library when the program has one, else the data folder's, not installed.
/// Fails only when neither library is there and the data directory is unknown.
CommandResult sounds_status(const Shell& shell);

/// The folders whose files the page may read through the file-serving scheme: the data
/// directory (the installed pack, the user's own sounds) and the shipped library, when
/// each is there.
std::vector<std::filesystem::path> readable_folders(const Shell& shell);

}  // namespace sonvale
