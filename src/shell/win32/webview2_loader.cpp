/*
 * Loads the WebView2 loader DLL once and looks up its functions by name at each call, so the
 * program can start and report a reason when the DLL is missing. Both methods return the stored
 * load error in that case.
 */
#include "webview2_loader.hpp"

#include <WebView2.h>

namespace sonvale::win32 {
namespace {

using CreateEnvironment = decltype(&CreateCoreWebView2EnvironmentWithOptions);
using GetVersion = decltype(&GetAvailableCoreWebView2BrowserVersionString);

// Gives null when the DLL has no such export, so callers test the result. `Function` must be the
// export's exact type.
template <typename Function>
Function entry(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

WebView2Loader::WebView2Loader() {
  library_ = LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  // Read at once, before another system call can replace the error.
  if (!library_) load_error_ = HRESULT_FROM_WIN32(GetLastError());
}

HRESULT WebView2Loader::find_runtime(std::wstring* version) const {
  if (!library_) return load_error_;
  auto get_version = entry<GetVersion>(library_, "GetAvailableCoreWebView2BrowserVersionString");
  if (!get_version) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  LPWSTR found = nullptr;
  // A null folder asks for the installed runtime.
  const HRESULT result = get_version(nullptr, &found);
  // Success with no version also means no runtime: the documented answer is a null text.
  if (SUCCEEDED(result) && !found) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (found) {
    if (version) *version = found;
    // Freed even when the caller wanted no version.
    CoTaskMemFree(found);
  }
  return result;
}

HRESULT WebView2Loader::create_environment(const wchar_t* user_data_folder, ICoreWebView2EnvironmentOptions* options,
                                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) const {
  if (!library_) return load_error_;
  auto create = entry<CreateEnvironment>(library_, "CreateCoreWebView2EnvironmentWithOptions");
  if (!create) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  return create(nullptr, user_data_folder, options, handler);
}

}  // namespace sonvale::win32
