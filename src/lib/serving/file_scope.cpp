#include "serving/file_scope.hpp"

#include <system_error>

#include "files/file_system.hpp"
#include "serving/percent_decode.hpp"

namespace sonvale {

std::optional<std::filesystem::path> resolve_in_scope(const std::filesystem::path& scope_root,
                                                      std::string_view encoded_path) {
  namespace fs = std::filesystem;
  const std::string decoded = percent_decode_bytes(encoded_path);
  if (decoded.empty() || decoded.find('\0') != std::string::npos) return std::nullopt;
  fs::path requested = files::path_from_utf8(decoded);
  // "/C:/x", as a URL's path writes a Windows path, is "C:/x".
  if (!requested.is_absolute() && decoded.front() == '/') requested = files::path_from_utf8(decoded.substr(1));
  if (!requested.is_absolute()) return std::nullopt;
  // A device, a stream or a name the system changes (Windows) is not the file it says.
  for (const fs::path& part : requested.relative_path())
    if (part != "." && part != ".." && !files::is_plain_file_name(files::path_to_utf8(part))) return std::nullopt;

  std::error_code ec;
  const fs::path root = files::real_path(scope_root, ec);
  if (ec) return std::nullopt;
  const fs::path real = files::real_path(requested, ec);
  if (ec) return std::nullopt;

  // Component-wise prefix test: "/data/app" must not admit "/data/application".
  auto r = root.begin();
  auto p = real.begin();
  for (; r != root.end(); ++r, ++p)
    if (p == real.end() || *p != *r) return std::nullopt;
  if (p == real.end()) return std::nullopt;  // the scope root itself is not a file
  if (!fs::is_regular_file(real, ec)) return std::nullopt;
  return real;
}

std::optional<std::filesystem::path> resolve_in_scopes(const std::vector<std::filesystem::path>& scope_roots,
                                                       std::string_view encoded_path) {
  for (const std::filesystem::path& root : scope_roots)
    if (auto file = resolve_in_scope(root, encoded_path)) return file;
  return std::nullopt;
}

}  // namespace sonvale
