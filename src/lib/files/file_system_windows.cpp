// The file system on Windows: paths are UTF-16, links are reparse points (mingw's
// std::filesystem reports none of them), and errors are the system's error codes.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "files/file_system.hpp"

namespace sonvale::files {

namespace fs = std::filesystem;

// ERROR_DIRECTORY_NOT_SUPPORTED ("An operation is not supported on a directory"), which
// mingw-w64's headers do not name.
const int kErrorIsADirectory = 336;
const int kErrorNotADirectory = ERROR_DIRECTORY;
const int kErrorAlreadyExists = ERROR_ALREADY_EXISTS;

namespace {

// Every handle this file opens: no sharing is refused to others, as a reader would not.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_device_name(std::string_view component) {
  // Windows takes the part before the first dot, less trailing spaces, as the name.
  std::string base(component.substr(0, component.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  std::transform(base.begin(), base.end(), base.begin(), ascii_lower);
  static constexpr std::array<std::string_view, 6> kNames = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  if (std::find(kNames.begin(), kNames.end(), base) != kNames.end()) return true;
  if (base.size() < 4 || (base.substr(0, 3) != "com" && base.substr(0, 3) != "lpt")) return false;
  const std::string_view number = std::string_view(base).substr(3);
  // COM0 to COM9, and COM¹ COM² COM³ (superscript digits) likewise for LPT.
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

fs::path path_from_utf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return fs::path(std::move(wide));
}

std::string path_to_utf8(const fs::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  return text;
}

bool is_link(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

fs::path real_path(const fs::path& path, std::error_code& error) {
  error.clear();
  // No access asked for: only the name is wanted. Backup semantics opens folders too.
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error.assign(static_cast<int>(GetLastError()), std::system_category());
    return {};
  }
  std::wstring name(MAX_PATH, L'\0');
  DWORD length = 0;
  for (int attempt = 0; attempt < 4; ++attempt) {
    length = GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length < name.size()) break;
    name.resize(length + 1);  // too small: the length asked for counts the terminating NUL
    length = 0;
  }
  const DWORD failure = GetLastError();
  CloseHandle(handle);
  if (length == 0) {
    error.assign(static_cast<int>(failure), std::system_category());
    return {};
  }
  name.resize(length);
  // "\\?\C:\x" is "C:\x", "\\?\UNC\server\share" is "\\server\share".
  if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) return fs::path(L"\\\\" + name.substr(8));
  if (name.rfind(L"\\\\?\\", 0) == 0) return fs::path(name.substr(4));
  return fs::path(name);
}

bool is_plain_file_name(std::string_view component) {
  if (component.empty() || component.back() == '.' || component.back() == ' ') return false;
  for (const char c : component) {
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"|?*/\\").find(c) != std::string_view::npos)
      return false;
  }
  return !is_device_name(component);
}

std::string file_name_key(std::string_view component) {
  std::string key(component);
  std::transform(key.begin(), key.end(), key.begin(), ascii_lower);
  return key;
}

std::optional<std::uint64_t> free_space_for(fs::path path) {
  for (;;) {
    ULARGE_INTEGER available{};
    if (GetDiskFreeSpaceExW(path.c_str(), &available, nullptr, nullptr)) return available.QuadPart;
    const DWORD error = GetLastError();
    if ((error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) || !path.has_relative_path())
      return std::nullopt;
    path = path.parent_path();
  }
}

FileWriter::FileWriter(const fs::path& path, bool exclusive, bool /*owner_only: the folder's rights apply*/) {
  // A link standing at the path is opened as itself, never its target.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, exclusive ? CREATE_NEW : CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  if (handle == INVALID_HANDLE_VALUE) open_error_ = static_cast<int>(GetLastError());
}

FileWriter::~FileWriter() {
  const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

int FileWriter::write(const void* data, std::size_t size) {
  const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, next, chunk, &written, nullptr)) return static_cast<int>(GetLastError());
    next += written;
    size -= written;
  }
  return 0;
}

int FileWriter::flush_and_close() {
  const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  handle_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
  const bool flushed = FlushFileBuffers(handle);
  const DWORD error = flushed ? 0 : GetLastError();
  if (!CloseHandle(handle) && flushed) return static_cast<int>(GetLastError());
  return static_cast<int>(error);
}

int replace_file(const fs::path& from, const fs::path& to) {
  // The C library's rename refuses to replace; write-through returns once the rename is on disk.
  // An antivirus scanner, the search indexer or a backup may hold either file open for
  // a moment, and the rename is refused meanwhile: it is tried again for about a second
  // before the refusal counts.
  constexpr DWORD kWaitsMs[] = {10, 20, 40, 80, 150, 250, 450};
  for (const DWORD wait : kWaitsMs) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    const DWORD error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION)
      return static_cast<int>(error);
    Sleep(wait);
  }
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  return static_cast<int>(GetLastError());
}

int sync_directory(const fs::path&) { return 0; }

long current_process_id() { return static_cast<long>(GetCurrentProcessId()); }

bool process_is_running(long pid) {
  if (pid <= 0) return false;
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  // A handle can outlive its process: only one that has not ended runs.
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

int last_os_error() { return static_cast<int>(GetLastError()); }

std::string os_error_text(int error_number) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error_number), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(message, length) : L"unknown error";
  if (message != nullptr) LocalFree(message);
  // The system's messages end in a full stop and a line break.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
    text.pop_back();
  return path_to_utf8(fs::path(text)) + " (os error " + std::to_string(error_number) + ")";
}

std::string os_error_text(const std::error_code& error) {
  // std::filesystem reports some failures as C library errno values, not system codes.
  if (error.category() == std::system_category()) return os_error_text(error.value());
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

// ERROR_DISK_QUOTA_EXCEEDED, which mingw-w64's headers do not name.
constexpr int kErrorDiskQuotaExceeded = 1295;

WriteRefusal write_refusal(int error_number) {
  switch (error_number) {
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
      return WriteRefusal::no_permission;
    case ERROR_WRITE_PROTECT:
      return WriteRefusal::read_only_disk;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kErrorDiskQuotaExceeded:
      return WriteRefusal::full_disk;
    default:
      return WriteRefusal::other;
  }
}

WriteRefusal write_refusal(const std::error_code& error) {
  if (error.category() == std::system_category()) return write_refusal(error.value());
  // A C library errno value.
  switch (error.value()) {
    case EACCES:
    case EPERM:
      return WriteRefusal::no_permission;
    case EROFS:
      return WriteRefusal::read_only_disk;
    case ENOSPC:
      return WriteRefusal::full_disk;
    default:
      return WriteRefusal::other;
  }
}

}  // namespace sonvale::files
