#pragma once
#include <string_view>

namespace sonvale {

/// The standard reason phrase of an HTTP status code (the IANA status code registry,
/// RFC 9110 wording), or "<unknown status code>" for a code without one.
std::string_view http_reason_phrase(long status_code);

}  // namespace sonvale
