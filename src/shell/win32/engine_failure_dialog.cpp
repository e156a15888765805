/*
 * Turns the HRESULT of a failed engine start into Chinese text with advice and the error code, and
 * shows it in a modal error box.
 */
#include "engine_failure_dialog.hpp"

#include <cwchar>
#include <string>

namespace sonvale::win32 {
namespace {

constexpr const wchar_t* kTitle = L"Sonvale 环境音";
// Microsoft's own address of the runtime's Evergreen Bootstrapper.
constexpr const wchar_t* kRuntimeAddress = L"https://go.microsoft.com/fwlink/p/?LinkId=2124703";

}  // namespace

std::wstring engine_failure_text(HRESULT error) {
  std::wstring text;
  // HRESULT_FROM_WIN32 turns error 126 into 0x8007007E. The runtime's address is left out here,
  // since installing the runtime would not bring back the program's own DLL.
  if (error == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)) {
    text = L"Sonvale 的安装不完整：程序旁缺少 WebView2Loader.dll。\n\n请重新安装 Sonvale。";
  } else {
    text = error == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
               ? L"Sonvale 需要 Microsoft Edge WebView2 运行时来显示界面，但这台电脑上没有安装它。"
               : L"Sonvale 无法启动 Microsoft Edge WebView2 运行时，界面无法显示。";
    text += L"\n\n请从微软官方地址下载并安装 WebView2 运行时，然后重新打开 Sonvale：\n";
    text += kRuntimeAddress;
  }
  wchar_t code[32];
  // "0x", eight hex digits and the terminator take 11 of the 32 characters.
  std::swprintf(code, 32, L"0x%08lX", static_cast<unsigned long>(error));
  return text + L"\n\n错误代码：" + code;
}

void show_engine_failure(HWND owner, HRESULT error) {
  MessageBoxW(owner, engine_failure_text(error).c_str(), kTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace sonvale::win32
