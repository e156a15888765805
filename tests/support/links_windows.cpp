// Links on Windows are symbolic links (which a user may make in developer mode) or
// junctions. Wine 8 makes neither, but shows the POSIX system's symbolic links as
// reparse points; under Wine the test therefore makes one of those.
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "files/file_system.hpp"
#include "links.hpp"

namespace sonvale::testing {
namespace {

bool stands(const std::filesystem::path& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Under Wine the program runs in a process of the POSIX system, whose symlink call it
// can make directly.
bool make_posix_link_under_wine(const std::filesystem::path& target, const std::filesystem::path& link) {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  if (GetProcAddress(ntdll, "wine_get_version") == nullptr) return false;
  using UnixName = char* (*)(const wchar_t*);
  const auto unix_name =
      reinterpret_cast<UnixName>(reinterpret_cast<void*>(GetProcAddress(kernel32, "wine_get_unix_file_name")));
  if (unix_name == nullptr) return false;
  char* link_name = unix_name(std::filesystem::absolute(link).c_str());
  char* target_name = target.is_absolute() ? unix_name(target.c_str()) : nullptr;
  const std::string relative_target = target.generic_string();
  if (link_name == nullptr || (target.is_absolute() && target_name == nullptr)) return false;
  long result = 0;
  constexpr long kSymlinkCall = 88;  // x86-64 Linux
  asm volatile("syscall"
               : "=a"(result)
               : "a"(kSymlinkCall), "D"(target_name ? target_name : relative_target.c_str()), "S"(link_name)
               : "rcx", "r11", "memory");
  HeapFree(GetProcessHeap(), 0, link_name);
  if (target_name) HeapFree(GetProcessHeap(), 0, target_name);
  return result == 0;  // a link that leads nowhere shows no attributes: the call's answer decides
}

}  // namespace

bool make_link(const std::filesystem::path& target, const std::filesystem::path& link) {
  const bool directory = std::filesystem::is_directory(link.parent_path() / target);
  const DWORD flags =
      (directory ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  // Wine's call answers that it made the link without making it: look for it.
  if (CreateSymbolicLinkW(link.c_str(), std::filesystem::path(target).make_preferred().c_str(), flags) && stands(link)) return true;
  return make_posix_link_under_wine(target, link);
}

void remove_all_not_following_links(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  // std::filesystem (mingw) sees no links: its remove_all goes through them, and under
  // Wine it never ends at one that leads nowhere. A link goes as itself (a folder's link
  // as a folder); anything that will not go is left.
  const bool link = sonvale::files::is_link(path);
  std::error_code error;
  if (!link && fs::is_directory(fs::symlink_status(path, error))) {
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
      entries.push_back(it->path());
    for (const fs::path& entry : entries) remove_all_not_following_links(entry);
  }
  if (!RemoveDirectoryW(path.c_str())) DeleteFileW(path.c_str());
}

}  // namespace sonvale::testing
