#include "refusing_dir.hpp"

#include <stdexcept>

namespace sonvale::testing {

// Wine keeps no access lists and mounts nothing: a folder cannot be made to refuse
// writes for real there, so these cases run on the POSIX build only.
std::optional<std::string> RefusingDir::unavailable(Refusal) {
  return "folders are made to refuse writes by chattr and mount, which this system does not have";
}

RefusingDir::RefusingDir(std::filesystem::path dir, Refusal how) : dir_(std::move(dir)), how_(how) {
  throw std::runtime_error(*unavailable(how));
}

RefusingDir::~RefusingDir() = default;

}  // namespace sonvale::testing
