#include "links.hpp"

namespace sonvale::testing {

bool make_link(const std::filesystem::path& target, const std::filesystem::path& link) {
  namespace fs = std::filesystem;
  if (fs::is_directory(link.parent_path() / target))
    fs::create_directory_symlink(target, link);
  else
    fs::create_symlink(target, link);
  return true;
}

}  // namespace sonvale::testing
