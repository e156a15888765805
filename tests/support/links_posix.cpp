/*
 * Makes symbolic links and removes trees through std::filesystem.
 */
#include "links.hpp"

namespace sonvale::testing {

bool make_link(const std::filesystem::path& target, const std::filesystem::path& link) {
  namespace fs = std::filesystem;
  // A relative target is looked up from the link's folder, as the link itself will be; an absolute
  // one replaces the left side of the slash.
  if (fs::is_directory(link.parent_path() / target))
    fs::create_directory_symlink(target, link);
  else
    fs::create_symlink(target, link);
  return true;
}

void remove_all_not_following_links(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);  // never follows symbolic links
}

}  // namespace sonvale::testing
