/*
 * Words two download failures and judges redirect targets from their text alone. The scheme check
 * scans for a leading scheme itself, then leaves the comparison to the prefix helper; no function
 * here keeps state between calls.
 */
#include "sounds/pack_download_rules.hpp"

#include "sonvale/zip/size_text.hpp"
#include "sounds/http_reason_phrase.hpp"
#include "texts/host_texts.hpp"

namespace sonvale {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    // Only `text` is folded, so a capital in `prefix` could never match.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::string status_failure_text(long code) {
  return host_text(Text::download_status, {std::to_string(code), http_reason_phrase(code)});
}

std::string too_large_text(std::uint64_t max_size) {
  return host_text(Text::download_too_large, {zip::size_text(max_size)});
}

// A relative reference (no scheme of its own) stays on the scheme of the address it
// came from, which is https.
bool location_keeps_https(std::string_view location) {
  while (!location.empty() && (location.front() == ' ' || location.front() == '\t')) location.remove_prefix(1);
  std::size_t i = 0;
  const auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // A scheme begins with a letter, so "/a.zip", "?v=2" and "//host/a" count as relative.
  if (location.empty() || !is_alpha(location[0])) return true;
  while (i < location.size() && (is_alpha(location[i]) || (location[i] >= '0' && location[i] <= '9') ||
                                 location[i] == '+' || location[i] == '-' || location[i] == '.'))
    ++i;
  if (i == location.size() || location[i] != ':') return true;  // a path, not a scheme
  // The colon in the prefix keeps a longer scheme such as "httpsx:" from passing.
  return starts_with_ignoring_case(location, "https:");
}

}  // namespace sonvale
