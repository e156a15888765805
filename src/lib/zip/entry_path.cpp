/*
 * Checks entry names and splits them into path components, using one shared walk so that both
 * agree on what a component is. The check comes first: the splitter silently drops a ".." that has
 * nothing to remove, where the check rejects the name.
 */
#include "entry_path.hpp"

#include "files/file_system.hpp"
#include "sonvale/zip/unpack.hpp"

namespace sonvale::zip {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

template <typename Visit>
void for_each_component(std::string_view name, Visit visit) {
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !is_separator(name[end])) ++end;
        if (end > start) visit(name.substr(start, end - start));
        // Steps over the separator; at the end of the name it moves start past size(), which ends
        // the loop.
        start = end + 1;
    }
}

}  // namespace

bool is_safe_entry_name(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return false;
    if (!name.empty() && is_separator(name[0])) return false;  // also covers \\server\share
    if (name.size() >= 2 && is_ascii_letter(name[0]) && name[1] == ':') return false;  // drive prefix

    long depth = 0;
    // A flag, since a later component could bring depth back up: "../a" ends at depth 0 but has
    // already left the top.
    bool climbs_out = false;
    bool names_other_than_a_file = false;
    for_each_component(name, [&](std::string_view component) {
        if (component == ".") return;
        if (component == "..") {
            if (depth == 0) climbs_out = true;
            --depth;
            return;
        }
        // A device, a stream or a name the system would change (Windows) is not the file it says.
        if (!files::is_plain_file_name(component)) names_other_than_a_file = true;
        ++depth;
    });
    return !climbs_out && !names_other_than_a_file;
}

std::vector<std::string> entry_path_components(std::string_view name) {
    std::vector<std::string> components;
    for_each_component(name, [&](std::string_view component) {
        if (component == ".") return;
        if (component == "..") {
            if (!components.empty()) components.pop_back();
            return;
        }
        components.emplace_back(component);
    });
    return components;
}

}  // namespace sonvale::zip
