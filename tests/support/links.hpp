#pragma once
// Links for tests of what the host does with them.
#include <filesystem>

namespace sonvale::testing {

/// Makes `link` a link to `target` (a path relative to the link's folder, or absolute), a
/// directory link when the target is a folder. False where this process cannot make one.
bool make_link(const std::filesystem::path& target, const std::filesystem::path& link);

/// Removes `path` with everything below it, links as themselves: what they lead to is
/// never reached through them.
void remove_all_not_following_links(const std::filesystem::path& path);

/// Why a test that needs links is skipped where make_link fails.
inline constexpr const char* kNoLinksHere =
    "this process can make no links here (Windows without the right to make symbolic links)";

}  // namespace sonvale::testing
