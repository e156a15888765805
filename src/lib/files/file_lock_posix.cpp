// FileLock on POSIX systems: flock on a descriptor of the file's own. fcntl's record
// locks would not do: they belong to the whole process, go with the first close of any
// descriptor of the file, and never conflict within one process.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_lock.hpp"
#include "files/file_system.hpp"

namespace sonvale::files {

FileLock::FileLock(const std::filesystem::path& file) {
  // Not inherited: a program this one starts must not keep the lock after it ends.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error_ = os_error_text(errno);
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
      outcome_ = Outcome::HeldElsewhere;
    else
      error_ = os_error_text(error);
    return;
  }
  handle_ = fd;
  outcome_ = Outcome::Held;
}

FileLock::~FileLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

}  // namespace sonvale::files
