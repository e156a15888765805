#include "single_instance.hpp"

#include <windows.h>
#include <sddl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "main_thread.hpp"
#include "wide_text.hpp"

namespace sonvale::win32 {
namespace {

constexpr const wchar_t* kClassName = L"Sonvale.Instance";
constexpr ULONG_PTR kRequestTag = 0x534F4E56;  // "SONV"
constexpr const char* kShowWindow = "show-window";
constexpr const char* kPlayPause = "play-pause";
constexpr DWORD kHandOverWaitMs = 10000;
// A start tries this many more times to take the lock or hand over to its holder.
constexpr int kLockAttempts = 5;

// The user's SID as text ("S-1-5-21-..."); empty when the process cannot tell.
std::wstring user_sid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  std::wstring text;
  LPWSTR sid = nullptr;
  if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
    text = sid;
    LocalFree(sid);
  }
  CloseHandle(token);
  return text;
}

bool lock_is_held(const std::string& app_id) {
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, instance_mutex_name(app_id).c_str());
  // A mutex of that name that this process may not open is held all the same.
  if (!mutex) return GetLastError() == ERROR_ACCESS_DENIED;
  CloseHandle(mutex);
  return true;
}

HWND find_receiver(const std::string& app_id) {
  return FindWindowExW(HWND_MESSAGE, nullptr, kClassName, widen(app_id).c_str());
}

}  // namespace

// A program started as another user in this session (Run as) has a lock of its own.
std::wstring instance_mutex_name(const std::string& app_id) {
  return L"Local\\" + widen(app_id) + L".instance." + user_sid();
}

std::optional<AppRequest> requested_action(const std::vector<std::wstring>& arguments) {
  std::optional<AppRequest> request;
  for (const auto& argument : arguments) {
    if (argument == L"--show-window") request = AppRequest::ShowWindow;
    if (argument == L"--play-pause") request = AppRequest::TogglePlay;
  }
  return request;
}

std::unique_ptr<InstanceLock> InstanceLock::acquire(const std::string& app_id) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, instance_mutex_name(app_id).c_str());
  if (!mutex) return nullptr;  // also when the name is taken by one this process may not open
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return nullptr;
  }
  return std::unique_ptr<InstanceLock>(new InstanceLock(app_id, mutex));
}

InstanceLock::~InstanceLock() {
  // The window goes before the mutex, so a start that then becomes the first cannot still find
  // this window.
  stop_listening();
  CloseHandle(static_cast<HANDLE>(mutex_));
}

void InstanceLock::stop_listening() {
  if (window_) DestroyWindow(static_cast<HWND>(window_));
  window_ = nullptr;
}

void InstanceLock::listen(std::function<void(AppRequest)> on_request) {
  // Set before the window exists, so the first request finds its handler.
  on_request_ = std::move(on_request);
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = kClassName;
  // A lambda without captures converts to a window procedure; the object therefore comes from the
  // window's user data, which is still null during creation.
  type.lpfnWndProc = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    auto* self = reinterpret_cast<InstanceLock*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (data->dwData != kRequestTag) return FALSE;
      // The sender leaves out the terminating zero, so the length must come from cbData.
      const std::string text(static_cast<const char*>(data->lpData), data->cbData);
      std::optional<AppRequest> request;
      if (text == kShowWindow) request = AppRequest::ShowWindow;
      if (text == kPlayPause) request = AppRequest::TogglePlay;
      if (!request) return FALSE;
      // The later start waits for this answer: carry the request out after it.
      post_to_main([self, request = *request] { self->on_request_(request); });
      return TRUE;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  };
  RegisterClassExW(&type);
  HWND window = CreateWindowExW(0, kClassName, widen(app_id_).c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                type.hInstance, nullptr);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  window_ = window;
}

std::optional<bool> hand_over(const std::string& app_id, AppRequest request, std::chrono::milliseconds patience) {
  const std::string text = request == AppRequest::TogglePlay ? kPlayPause : kShowWindow;
  const DWORD start = GetTickCount();
  for (;;) {
    if (HWND receiver = find_receiver(app_id)) {
      // The running program may bring its window to the front: this start has the
      // user's attention, and passes it on.
      DWORD process = 0;
      GetWindowThreadProcessId(receiver, &process);
      AllowSetForegroundWindow(process);
      COPYDATASTRUCT data{kRequestTag, static_cast<DWORD>(text.size()), const_cast<char*>(text.data())};
      DWORD_PTR answer = FALSE;
      const bool sent = SendMessageTimeoutW(receiver, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                            SMTO_ABORTIFHUNG, kHandOverWaitMs, &answer) != 0;
      return sent && answer == TRUE;
    }
    if (!lock_is_held(app_id)) return std::nullopt;
    if (GetTickCount() - start > static_cast<DWORD>(patience.count())) return false;
    Sleep(50);
  }
}

InstanceClaim claim_instance(const std::string& app_id, AppRequest request, std::chrono::milliseconds patience) {
  // The running program may end meanwhile: this start then becomes the first.
  InstanceClaim claim;
  for (int attempt = 0; !(claim.lock = InstanceLock::acquire(app_id)); ++attempt) {
    if (auto handed = hand_over(app_id, request, patience)) {
      claim.exit_code = *handed ? 0 : 1;
      return claim;
    }
    if (attempt == kLockAttempts) {
      std::fprintf(stderr, "sonvale: cannot tell whether Sonvale already runs\n");
      claim.exit_code = 1;
      return claim;
    }
  }
  return claim;
}

}  // namespace sonvale::win32
