// From an entry name to the path components it is unpacked to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sonvale::zip {

// The components of a name that passed is_safe_entry_name: "/" and "\" both
// separate, empty and "." components vanish, and ".." removes the component
// before it (a safe name never climbs above the top). "a/../b.wav" gives {"b.wav"}.
std::vector<std::string> entry_path_components(std::string_view name);

}  // namespace sonvale::zip
