#pragma once
// Taking the user's own audio files into the data directory, and letting them go again.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sonvale {

/// The folder of the data directory that holds the user's own sounds.
inline constexpr std::string_view kMySoundsFolder = "my-sounds";

/// One file taken in: its name in the folder (made by the host) and the name the user
/// knows it by (the original file's name without its extension).
struct ImportedSound {
  std::string file;
  std::string name;
};

/// What an import did: the sounds now in the folder, and one message for each file that
/// could not be taken in.
struct ImportOutcome {
  std::vector<ImportedSound> added;
  std::vector<std::string> errors;
};

/// Checks each file (a regular file, at most `max_size` bytes, an audio format by its
/// first bytes) and copies it into the folder, synced and renamed into place whole. Its
/// name there comes from its content, so the same file taken in twice is one sound. A
/// file that fails never stops the others.
ImportOutcome import_my_sounds(const std::filesystem::path& data_dir, const std::vector<std::filesystem::path>& files,
                               std::uint64_t max_size);

/// Deletes one sound's file; a file already gone counts as removed. The failure text,
/// or none.
std::optional<std::string> remove_my_sound(const std::filesystem::path& data_dir, std::string_view file);

/// {"added":[{"file","name"}…],"errors":[…]}
nlohmann::ordered_json to_json(const ImportOutcome& outcome);

}  // namespace sonvale
