#pragma once
// What the pack download holds to whichever HTTP client carries it: its own failure
// texts and the rule that redirects keep to https.
#include <cstdint>
#include <string>
#include <string_view>

namespace sonvale {

/// At most this many redirects are followed.
inline constexpr long kMaxPackRedirects = 10;

/// Whether `text` starts with `prefix`, ASCII letters of `text` taken in lower case
/// (`prefix` is written in lower case).
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);

/// "下载失败: HTTP <code> <reason>", for a final status outside 200..299 or a refused redirect.
std::string status_failure_text(long code);

/// "下载失败: 声音包大于 <limit> 的上限", for a pack larger than the limit.
std::string too_large_text(std::uint64_t max_size);

/// Whether a redirect's Location (as the header gives it) keeps to https.
bool location_keeps_https(std::string_view location);

}  // namespace sonvale
