#include "engine_failure_dialog.hpp"

#include <cstdio>
#include <cwchar>
#include <string>

#include "texts/host_texts.hpp"
#include "wide_text.hpp"

namespace sonvale::win32 {
namespace {

// Microsoft's own address of the runtime's Evergreen Bootstrapper.
constexpr const wchar_t* kRuntimeAddress = L"https://go.microsoft.com/fwlink/p/?LinkId=2124703";
// The runtime's entry among the installed products of Microsoft's updater.
constexpr const wchar_t* kRuntimeKey =
    L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

}  // namespace

std::wstring engine_failure_text(HRESULT error, const std::wstring& old_runtime) {
  std::wstring text;
  if (error == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)) {
    text = widen(host_text(Text::engine_loader_missing));
  } else {
    if (error != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))
      text = widen(host_text(Text::engine_cannot_start));
    else if (!old_runtime.empty())
      text = widen(host_text(Text::engine_too_old, {narrow(old_runtime)}));
    else
      text = widen(host_text(Text::engine_missing));
    text += widen(host_text(Text::engine_where_to_get));
    text += kRuntimeAddress;
  }
  char code[32];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(error));
  return text + widen(host_text(Text::engine_error_code, {code}));
}

namespace {

// The version of the WebView2 runtime the system lists as installed, or empty. The
// loader passes over one older than this program needs and answers as if none were
// installed. The runtime's installer lists it for the machine (in the registry's 32-bit
// view) or for the user alone; an empty version or 0.0.0.0 means none.
std::wstring listed_runtime_version() {
  const struct {
    HKEY root;
    DWORD view;
  } places[] = {{HKEY_LOCAL_MACHINE, RRF_SUBKEY_WOW6432KEY}, {HKEY_CURRENT_USER, 0}};
  for (const auto& place : places) {
    wchar_t version[64] = {};
    DWORD size = sizeof version;
    if (RegGetValueW(place.root, kRuntimeKey, L"pv", RRF_RT_REG_SZ | place.view, nullptr, version, &size) ==
            ERROR_SUCCESS &&
        version[0] && std::wcscmp(version, L"0.0.0.0") != 0)
      return version;
  }
  return {};
}

}  // namespace

void show_engine_failure(HWND owner, HRESULT error) {
  const std::wstring old_runtime =
      error == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ? listed_runtime_version() : std::wstring();
  MessageBoxW(owner, engine_failure_text(error, old_runtime).c_str(), widen(host_text(Text::window_title)).c_str(),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace sonvale::win32
