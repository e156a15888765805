/*
 * Finds the per-user data folder through the given environment lookup; it only builds the path and
 * creates nothing.
 */
#include <cstdlib>

#include "storage/data_dir.hpp"

namespace sonvale {

std::optional<std::string> process_env(const char* name) {
  if (const char* value = std::getenv(name)) return std::string(value);
  return std::nullopt;
}

std::optional<std::filesystem::path> resolve_data_dir(std::string_view app_id, const EnvLookup& env) {
  namespace fs = std::filesystem;
  // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty() && fs::path(*xdg).is_absolute())
    return fs::path(*xdg) / app_id;
  std::optional<std::string> home = env("HOME");
  // An unset, empty or relative HOME gives none, since a relative one would follow the working
  // directory.
  if (!home || home->empty() || !fs::path(*home).is_absolute()) return std::nullopt;
  return fs::path(*home) / ".local" / "share" / app_id;
}

}  // namespace sonvale
