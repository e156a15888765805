// The data directory on Windows: the user's roaming application-data folder.
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>

#include "files/file_system.hpp"
#include "storage/data_dir.hpp"

namespace sonvale {

std::optional<std::string> process_env(const char* name) {
  // The wide lookup keeps characters outside the ANSI code page intact; name and value cross as
  // UTF-8.
  if (const wchar_t* value = _wgetenv(files::path_from_utf8(name).c_str()))
    return files::path_to_utf8(std::filesystem::path(value));
  return std::nullopt;
}

std::optional<std::filesystem::path> resolve_data_dir(std::string_view app_id, const EnvLookup&) {
  wchar_t* folder = nullptr;
  std::optional<std::filesystem::path> dir;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder)))
    dir = std::filesystem::path(folder) / files::path_from_utf8(app_id);
  // Freed on both paths: the shell asks for this even when the call fails, and a null pointer is
  // harmless here.
  CoTaskMemFree(folder);
  return dir;
}

}  // namespace sonvale
