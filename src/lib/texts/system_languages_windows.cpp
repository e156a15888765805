/*
 * Turns the user's list of Windows UI languages into narrow strings, or an empty list when Windows
 * reports a failure.
 */
#include <windows.h>

#include "texts/languages.hpp"

namespace sonvale {

// The tags are ASCII ("zh-CN", "en-US"); the list ends with an empty entry.
std::vector<std::string> system_languages() {
  std::vector<std::string> languages;
  ULONG count = 0;
  ULONG size = 0;
  // The null buffer asks only for the needed size; the second call fills it.
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0) return languages;
  std::wstring list(size, L'\0');
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, list.data(), &size)) return languages;
  // "zh-CN\0en-US\0\0" gives two tags and stops at the empty entry.
  for (std::size_t start = 0; start < list.size() && list[start] != L'\0';) {
    const std::size_t end = list.find(L'\0', start);
    std::string tag;
    for (std::size_t i = start; i < end; ++i) tag += list[i] < 0x80 ? static_cast<char>(list[i]) : '?';
    languages.push_back(std::move(tag));
    start = end + 1;
  }
  return languages;
}

}  // namespace sonvale
