#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace sonvale {

using EnvLookup = std::function<std::optional<std::string>(const char*)>;

/// The process environment, as the data directory lookup reads it by default.
std::optional<std::string> process_env(const char* name);

/// The per-user data directory joined with the application identifier; none when it
/// cannot be determined. On Windows the roaming application-data folder (its known
/// folder, `env` is not read); elsewhere $XDG_DATA_HOME (when absolute), else
/// ~/.local/share.
std::optional<std::filesystem::path> resolve_data_dir(std::string_view app_id, const EnvLookup& env = process_env);

}  // namespace sonvale
