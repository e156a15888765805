/*
 * Creates the data folder, tries its lock once without waiting, and turns the outcome into whether
 * the program may go on.
 */
#include "app/data_dir_claim.hpp"

#include <cstdio>
#include <memory>
#include <system_error>

#include "files/file_lock.hpp"
#include "files/file_system.hpp"
#include "texts/host_texts.hpp"

namespace sonvale {

bool claim_data_dir(const std::filesystem::path& data_dir) {
  // Not checked: if the folder could not be made, opening the lock file fails too and ends in the
  // Failed case.
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  // On the heap so the Held case can leave it undestroyed; its destructor closes the descriptor
  // and would drop the lock on return.
  auto lock = std::make_unique<files::FileLock>(data_dir / kDataDirLockFile);
  switch (lock->outcome()) {
    case files::FileLock::Outcome::Held:
      // Kept until the process ends, when the system lets go of it.
      lock.release();
      return true;
    case files::FileLock::Outcome::HeldElsewhere:
      std::fprintf(stderr, "sonvale: %s: another program uses the data folder %s\n",
                   std::string(host_text(Text::already_running)).c_str(),
                   files::path_to_utf8(data_dir).c_str());
      return false;
    case files::FileLock::Outcome::Failed:
      break;
  }
  std::fprintf(stderr, "sonvale: cannot lock the data folder %s, running without that guard: %s\n",
               files::path_to_utf8(data_dir).c_str(), lock->error().c_str());
  return true;
}

}  // namespace sonvale
