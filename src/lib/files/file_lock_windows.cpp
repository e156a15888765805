// FileLock on Windows: LockFileEx over the whole of a handle of the file's own. Handles are
// not inherited by the programs this one starts, and the system lets go of the lock when
// the process ends.
#include <windows.h>

#include "files/file_lock.hpp"
#include "files/file_system.hpp"

namespace sonvale::files {

FileLock::FileLock(const std::filesystem::path& file) {
  const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error_ = os_error_text(static_cast<int>(GetLastError()));
    return;
  }
  OVERLAPPED whole{};
  if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (error == ERROR_LOCK_VIOLATION)
      outcome_ = Outcome::HeldElsewhere;
    else
      error_ = os_error_text(static_cast<int>(error));
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  outcome_ = Outcome::Held;
}

FileLock::~FileLock() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace sonvale::files
