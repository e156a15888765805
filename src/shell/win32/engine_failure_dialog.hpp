#pragma once
// What the user sees when the web engine cannot start: one dialog that names the
// WebView2 runtime, where to get it and the error code. It writes nothing.
#include <windows.h>

#include <string>

namespace sonvale::win32 {

/// The exit code of a start that ended at this dialog.
inline constexpr int kEngineFailureExitCode = 2;

/// The dialog's text for `error` (the loader's or the engine's result). `old_runtime` is
/// the version of a runtime installed but too old for the loader to take, if any.
std::wstring engine_failure_text(HRESULT error, const std::wstring& old_runtime = {});

/// Shows the dialog over `owner` (none: on its own) and returns once it is closed.
void show_engine_failure(HWND owner, HRESULT error);

}  // namespace sonvale::win32
