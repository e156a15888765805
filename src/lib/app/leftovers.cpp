#include "app/leftovers.hpp"

#include <signal.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "sonvale/zip/unpack.hpp"
#include "storage/json_store.hpp"

namespace sonvale {

bool process_is_running(long pid) {
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void remove_leftovers(const std::filesystem::path& data_dir, const std::function<bool(long pid)>& is_running) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::recursive_directory_iterator it(data_dir, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::optional<long> owner = store_temporary_owner(name);
    if (!owner) owner = zip::unpack_leftover_owner(name);
    // Owner 0: a name from before process ids were part of it, so no process to ask.
    if (!owner || (*owner != 0 && is_running(*owner))) continue;
    std::error_code ignored;
    if (!fs::is_directory(it->symlink_status(ignored))) fs::remove(it->path(), ignored);
  }
}

}  // namespace sonvale
