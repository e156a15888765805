// The shipped library on Windows: the folder "sounds" beside sonvale.exe.
#include <windows.h>

#include <string>

#include "sounds/shipped_library.hpp"

namespace sonvale {

std::filesystem::path shipped_sounds_dir_for(const std::filesystem::path& executable) {
  return (executable.parent_path() / L"sounds").make_preferred();
}

std::optional<std::filesystem::path> locate_shipped_sounds_dir() {
  // The buffer grows until the whole name fits (long paths are longer than MAX_PATH).
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return std::nullopt;
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    if (name.size() >= 32768) return std::nullopt;
    name.resize(name.size() * 2);
  }
  const std::filesystem::path executable(name);
  if (!executable.is_absolute()) return std::nullopt;
  return shipped_sounds_dir_for(executable);
}

}  // namespace sonvale
