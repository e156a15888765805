#pragma once
// The file system as the host's parts use it, the same on every system: what differs
// (wide paths and reparse points on Windows, byte paths and symbolic links elsewhere)
// stays in this folder's file for the system.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace sonvale::files {

/// The path a UTF-8 text names. On Windows the text becomes UTF-16 (an invalid sequence
/// becomes U+FFFD); elsewhere its bytes are the path's.
std::filesystem::path path_from_utf8(std::string_view text);

/// A path as UTF-8 text: on Windows from UTF-16 (a lone surrogate becomes U+FFFD);
/// elsewhere the path's bytes as they are.
std::string path_to_utf8(const std::filesystem::path& path);

/// Whether the path itself (not followed) is a link: a symbolic link, or on Windows any
/// reparse point (a symbolic link, a junction, a mount point). False when it is missing.
bool is_link(const std::filesystem::path& path);

/// The absolute path with every link resolved, "." and ".." gone, as the system names
/// the object itself; an error when the path does not exist.
std::filesystem::path real_path(const std::filesystem::path& path, std::error_code& error);

/// Whether this system takes a path component as the name of a file of that name and
/// nothing else. Windows does not for device names (CON, NUL, COM1, …, with any
/// extension), names ending in a dot or a space (it drops them, so "a." is "a"), names
/// with ":" (an alternate stream, or a drive) or with a character it refuses in names
/// (control characters, < > " | ? * /). Elsewhere every name does.
bool is_plain_file_name(std::string_view component);

/// The form in which this system compares file names: case folded (ASCII) on Windows,
/// whose file systems ignore case; unchanged elsewhere.
std::string file_name_key(std::string_view component);

/// Free bytes for this user on the file system that holds `path`, or on that of its
/// nearest existing parent while `path` does not exist yet; none when unknown.
std::optional<std::uint64_t> free_space_for(std::filesystem::path path);

/// A file open for writing; closed when it goes. Errors are numbers of
/// last_os_error()'s kind, 0 for success.
class FileWriter {
 public:
  /// Creates the file. `exclusive`: anything already at `path` is an error; otherwise a
  /// file there is emptied. A link at `path` is never followed. `owner_only` keeps the
  /// file to its owner where permissions are the file's own (POSIX).
  FileWriter(const std::filesystem::path& path, bool exclusive, bool owner_only);
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  /// 0 when the file was created, else why not.
  int open_error() const { return open_error_; }
  /// Writes all of `data`, retrying short writes.
  int write(const void* data, std::size_t size);
  /// Puts the bytes on the disk, then closes the file (a delayed write error shows here).
  int flush_and_close();

 private:
  std::intptr_t handle_;
  int open_error_ = 0;
};

/// Renames `from` over `to` in the same folder, replacing a file or a link (not
/// followed) standing there in one step; the rename is durable as far as the system
/// makes it so by itself (Windows: written through).
int replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

/// Makes the renames into `directory` durable where the system has a call for it
/// (POSIX: fsync on the folder); elsewhere nothing to do.
int sync_directory(const std::filesystem::path& directory);

/// The id of this process, as the names of temporary files carry it.
long current_process_id();

/// Whether a process with this id runs now (one this process may not query counts as
/// running).
bool process_is_running(long pid);

/// The number of the last failed system call of this thread (errno, or on Windows
/// GetLastError()).
int last_os_error();

/// The system's message for an error number of last_os_error()'s kind, followed by
/// " (os error N)".
std::string os_error_text(int error_number);

/// The same for an error reported by std::filesystem.
std::string os_error_text(const std::error_code& error);

/// The failures to write that a user can act on.
enum class WriteRefusal {
  other,
  no_permission,   // no right to write there, or a file or folder made immutable
  read_only_disk,  // a file system mounted read-only, or a write-protected disk
  full_disk,       // no room, or the user's quota used up
};

/// Sorts an error number of last_os_error()'s kind.
WriteRefusal write_refusal(int error_number);

/// The same for an error reported by std::filesystem (or one made from such a number in
/// the system category).
WriteRefusal write_refusal(const std::error_code& error);

/// Error numbers for failures the host detects itself.
extern const int kErrorIsADirectory;
extern const int kErrorNotADirectory;
extern const int kErrorAlreadyExists;

}  // namespace sonvale::files
