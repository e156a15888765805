/*
 * Makes a folder refuse writes by changing the system around it, and undoes that in the
 * destructor. The constructor chooses between an immutable flag or permission bits, a read-only
 * bind mount and a filled tmpfs, mostly by running system tools; the destructor switches on the
 * same stored choice to reverse it.
 */
#include "refusing_dir.hpp"

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <vector>

#include "run_process.hpp"

namespace sonvale::testing {
namespace fs = std::filesystem;

namespace {

// Throws on a non-zero status, so a refusal that did not take effect fails the constructor. The
// destructor calls run_process itself and lets a failed tool pass.
void run(const std::vector<std::string>& argv) {
  if (run_process(argv, "/") != 0) throw std::runtime_error("failed: " + argv[0] + " " + argv.back());
}

// Writes zeros until the file system has no room left.
void fill(const fs::path& dir) {
  std::ofstream filler(dir / ".filler", std::ios::binary);
  // Flushing after each 4096-byte block hands it to the file system at once, so the loop ends at
  // the block that no longer fits.
  const std::vector<char> block(4096, '\0');
  while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
}

}  // namespace

std::optional<std::string> RefusingDir::unavailable(Refusal how) {
  if (how != Refusal::no_permission && ::geteuid() != 0) return "mounting a file system needs root";
  return std::nullopt;
}

RefusingDir::RefusingDir(fs::path dir, Refusal how) : dir_(std::move(dir)), how_(how) {
  const std::string path = dir_.string();
  switch (how_) {
    case Refusal::no_permission:
      if (::geteuid() == 0)
        run({"chattr", "+i", path});
      else
        fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
      break;
    case Refusal::read_only_disk:
      run({"mount", "--bind", path, path});
      // Read-only is set in a second step and on the bind mount alone, so the file system beneath
      // stays writable.
      run({"mount", "-o", "remount,ro,bind", path});
      break;
    case Refusal::full_disk: {
      // The folder's files move onto the small file system, which is then filled.
      const fs::path saved = dir_.parent_path() / (dir_.filename().string() + ".before-mount");
      // Moved aside first, because the mount would hide the files. They are copied back before
      // fill, which leaves no room for them.
      fs::rename(dir_, saved);
      fs::create_directory(dir_);
      run({"mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", path});
      fs::copy(saved, dir_, fs::copy_options::recursive);
      fs::remove_all(saved);
      fill(dir_);
      break;
    }
  }
}

RefusingDir::~RefusingDir() {
  const std::string path = dir_.string();
  switch (how_) {
    case Refusal::no_permission:
      if (::geteuid() == 0)
        run_process({"chattr", "-i", path}, "/");
      else
        fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::add);
      break;
    case Refusal::read_only_disk:
      run_process({"umount", path}, "/");
      break;
    case Refusal::full_disk:
      // What was written there goes with the file system.
      run_process({"umount", path}, "/");
      break;
  }
}

}  // namespace sonvale::testing
