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

/// "Download failed: HTTP <code> <reason>" in the host's language, for a final status outside 200..299 or a refused redirect.
std::string status_failure_text(long code);

/// "Download failed: the sound pack is larger than the <limit> limit" in the host's language, for a pack larger than the limit.
std::string too_large_text(std::uint64_t max_size);

/// Whether a redirect's Location (as the header gives it) keeps to https.
bool location_keeps_https(std::string_view location);

}  // namespace sonvale
