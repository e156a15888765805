#include "engine_failure_dialog.hpp"

#include <cwchar>
#include <string>

namespace sonvale::win32 {
namespace {

constexpr const wchar_t* kTitle = L"Sonvale 环境音";
// Microsoft's own address of the runtime's Evergreen Bootstrapper.
constexpr const wchar_t* kRuntimeAddress = L"https://go.microsoft.com/fwlink/p/?LinkId=2124703";
// The runtime's entry among the installed products of Microsoft's updater.
constexpr const wchar_t* kRuntimeKey =
    L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

}  // namespace

std::wstring engine_failure_text(HRESULT error, const std::wstring& old_runtime) {
  std::wstring text;
  if (error == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)) {
    text = L"Sonvale 的安装不完整：程序旁缺少 WebView2Loader.dll。\n\n请重新安装 Sonvale。";
  } else {
    if (error != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))
      text = L"Sonvale 无法启动 Microsoft Edge WebView2 运行时，界面无法显示。";
    else if (!old_runtime.empty())
      text = L"这台电脑上的 Microsoft Edge WebView2 运行时（版本 " + old_runtime +
             L"）太旧，Sonvale 无法用它显示界面，需要更新。";
    else
      text = L"Sonvale 需要 Microsoft Edge WebView2 运行时来显示界面，但这台电脑上没有安装它。";
    text += L"\n\n请从微软官方地址下载并安装 WebView2 运行时，然后重新打开 Sonvale：\n";
    text += kRuntimeAddress;
  }
  wchar_t code[32];
  std::swprintf(code, 32, L"0x%08lX", static_cast<unsigned long>(error));
  return text + L"\n\n错误代码：" + code;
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
  MessageBoxW(owner, engine_failure_text(error, old_runtime).c_str(), kTitle,
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace sonvale::win32
