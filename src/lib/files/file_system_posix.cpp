// The file system on POSIX systems: paths are bytes, links are symbolic links.
#include <fcntl.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/file_system.hpp"

namespace sonvale::files {

namespace fs = std::filesystem;

// The header's extern declarations give these constants external linkage; a const at namespace
// scope would otherwise stay private to this file.
const int kErrorIsADirectory = EISDIR;
const int kErrorNotADirectory = ENOTDIR;
const int kErrorAlreadyExists = EEXIST;

fs::path path_from_utf8(std::string_view text) { return fs::path(std::string(text)); }

std::string path_to_utf8(const fs::path& path) { return path.native(); }

bool is_link(const fs::path& path) {
  std::error_code ignored;
  // symlink_status looks at the entry itself; a failed lookup yields a type other than symlink,
  // hence false.
  return fs::is_symlink(fs::symlink_status(path, ignored));
}

fs::path real_path(const fs::path& path, std::error_code& error) { return fs::canonical(path, error); }

bool is_plain_file_name(std::string_view) { return true; }

std::string file_name_key(std::string_view component) { return std::string(component); }

std::optional<std::uint64_t> free_space_for(fs::path path) {
  struct statvfs info {};
  // Climbs one parent per ENOENT: for /data/a/b with only /data present, the third query answers.
  // Any other error, or reaching the root, ends the search.
  for (;;) {
    if (::statvfs(path.c_str(), &info) == 0) return std::uint64_t{info.f_bavail} * info.f_frsize;
    if (errno != ENOENT || !path.has_relative_path()) return std::nullopt;
    path = path.parent_path();
  }
}

FileWriter::FileWriter(const fs::path& path, bool exclusive, bool owner_only) {
  // O_NOFOLLOW makes open fail on a link in the last component only; links in parent folders are
  // still followed.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
  handle_ = ::open(path.c_str(), flags, owner_only ? 0600 : 0666);
  if (handle_ < 0) open_error_ = errno;
}

FileWriter::~FileWriter() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

int FileWriter::write(const void* data, std::size_t size) {
  const char* next = static_cast<const char*>(data);
  // A short write moves on by what was taken: 4 of 10 bytes leaves 6 for the next round. EINTR
  // means nothing was written, so the same bytes are tried again.
  while (size > 0) {
    const ssize_t written = ::write(static_cast<int>(handle_), next, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

int FileWriter::flush_and_close() {
  const int fd = static_cast<int>(handle_);
  // Given up before any close, so the destructor cannot close the descriptor again after its
  // number has been reused.
  handle_ = -1;
  if (::fsync(fd) != 0) {
    // Saved first because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return error;
  }
  return ::close(fd) == 0 ? 0 : errno;
}

int replace_file(const fs::path& from, const fs::path& to) {
  // rename swaps the name in one step, and a link at the target is replaced, not followed.
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int sync_directory(const fs::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int result = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  return result == 0 ? 0 : error;
}

long current_process_id() { return static_cast<long>(::getpid()); }

bool process_is_running(long pid) {
  // kill takes zero and negative ids as process groups, so they must not reach it.
  if (pid <= 0) return false;
  // Signal 0 delivers nothing and only checks the target; EPERM proves that the process exists.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

int last_os_error() { return errno; }

std::string os_error_text(int error_number) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  const char* message = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(message) + " (os error " + std::to_string(error_number) + ")";
}

std::string os_error_text(const std::error_code& error) { return os_error_text(error.value()); }

WriteRefusal write_refusal(int error_number) {
  switch (error_number) {
    case EACCES:
    case EPERM:
      return WriteRefusal::no_permission;
    case EROFS:
      return WriteRefusal::read_only_disk;
    case ENOSPC:
    case EDQUOT:
      return WriteRefusal::full_disk;
    default:
      return WriteRefusal::other;
  }
}

// The category needs no check here, since system and generic codes both carry errno values.
WriteRefusal write_refusal(const std::error_code& error) { return write_refusal(error.value()); }

}  // namespace sonvale::files
