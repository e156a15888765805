#pragma once
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace sonvale {

/// Resolves the path part of a file-serving address (percent-encoded absolute file path,
/// UTF-8; on Windows also "/C:/..." as URLs write it) to a regular file inside
/// `scope_root`. The real path is resolved first, so "..", encoded separators and links
/// cannot lead outside the scope; a part the system takes for something other than a
/// file of that name (a device or a stream on Windows) is refused; anything that does
/// not resolve to an existing file within it gives none.
std::optional<std::filesystem::path> resolve_in_scope(const std::filesystem::path& scope_root,
                                                      std::string_view encoded_path);

/// The same over several scopes (the data directory, the shipped library): the file
/// when it lies inside one of them, by the same rules.
std::optional<std::filesystem::path> resolve_in_scopes(const std::vector<std::filesystem::path>& scope_roots,
                                                       std::string_view encoded_path);

}  // namespace sonvale
