#pragma once
#include <string>

namespace sonvale {

/// The operating system's message for an error number, followed by " (os error N)".
std::string os_error_text(int error_number);

}  // namespace sonvale
