#include "app/leftovers.hpp"

#include <optional>
#include <system_error>

#include "files/file_system.hpp"
#include "sonvale/zip/unpack.hpp"
#include "storage/json_store.hpp"

namespace sonvale {

void remove_leftovers(const std::filesystem::path& data_dir, const std::function<bool(long pid)>& is_running) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::recursive_directory_iterator it(data_dir, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // Links are not followed (std::filesystem does not see every kind of them).
    if (files::is_link(it->path())) it.disable_recursion_pending();
    const std::string name = files::path_to_utf8(it->path().filename());
    std::optional<long> owner = store_temporary_owner(name);
    if (!owner) owner = zip::unpack_leftover_owner(name);
    // Owner 0: a name from before process ids were part of it, so no process to ask.
    if (!owner || (*owner != 0 && is_running(*owner))) continue;
    std::error_code ignored;
    if (!fs::is_directory(it->symlink_status(ignored))) fs::remove(it->path(), ignored);
  }
}

}  // namespace sonvale
