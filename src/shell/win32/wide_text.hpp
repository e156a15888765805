#pragma once
#include <string>
#include <string_view>

namespace sonvale::win32 {

/// UTF-8 as UTF-16 for the system's wide calls; a faulty sequence becomes U+FFFD.
std::wstring widen(std::string_view text);

/// UTF-16 from the system as UTF-8; a lone surrogate becomes U+FFFD.
std::string narrow(std::wstring_view text);

}  // namespace sonvale::win32
