#pragma once
#include <string_view>

namespace sonvale {

/// Only web links leave the app for the system's handler; every other scheme is dropped.
bool is_openable_link(std::string_view url);

}  // namespace sonvale
