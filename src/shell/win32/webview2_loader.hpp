#pragma once
// The WebView2 loader: WebView2Loader.dll from the SDK, installed beside the program and
// loaded when the program starts. It finds the installed WebView2 runtime (the channel,
// the version, the policies and overrides the system sets) and starts it.
#include <windows.h>

#include <string>

struct ICoreWebView2EnvironmentOptions;
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;

namespace sonvale::win32 {

class WebView2Loader {
 public:
  /// Loads the DLL from the program's own folder only (never from the search path).
  WebView2Loader();

  /// S_OK when the loader is there and finds a runtime; otherwise why not:
  /// HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) without the DLL, and
  /// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) without a runtime.
  HRESULT find_runtime(std::wstring* version = nullptr) const;

  /// Starts creating the engine's environment; `handler` is called on this thread's
  /// event loop once it exists. A failing result means the handler is never called.
  HRESULT create_environment(const wchar_t* user_data_folder, ICoreWebView2EnvironmentOptions* options,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) const;

 private:
  HMODULE library_ = nullptr;
  HRESULT load_error_ = S_OK;
};

}  // namespace sonvale::win32
