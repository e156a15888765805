/*
 * Decides by text alone whether a link may be opened: an http or https scheme in upper or lower
 * case, then "//" and at least one more character, with no control characters anywhere.
 */
#include "bridge/link_opener.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace sonvale {

bool is_openable_link(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme != "http" && scheme != "https") return false;
  // A host must follow; "http:foo" is not a web link.
  const std::string_view rest = url.substr(colon + 1);
  return rest.size() > 2 && rest.substr(0, 2) == "//" &&
         std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

}  // namespace sonvale
