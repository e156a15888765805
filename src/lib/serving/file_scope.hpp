#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace sonvale {

/// Resolves the path part of a file-serving address (percent-encoded absolute file path)
/// to a regular file inside `scope_root`. The real path is resolved first, so "..",
/// encoded separators and symbolic links cannot lead outside the scope; anything that
/// does not resolve to an existing file within it gives none.
std::optional<std::filesystem::path> resolve_in_scope(const std::filesystem::path& scope_root,
                                                      std::string_view encoded_path);

}  // namespace sonvale
