#pragma once
// The options the engine's environment is created with: the app's two schemes, and the
// browser arguments the program needs.
#include <string>
#include <vector>

struct ICoreWebView2EnvironmentOptions;

namespace sonvale::win32 {

struct SchemeSpec {
  std::wstring name;
  /// Origins whose pages may fetch from this scheme; none: only its own.
  std::vector<std::wstring> allowed_origins;
};

/// A new options object with one reference. Each scheme is registered secure, with an
/// authority ("scheme://localhost/..."), so its pages are a secure context of their own
/// origin.
ICoreWebView2EnvironmentOptions* make_environment_options(std::wstring browser_arguments,
                                                          std::vector<SchemeSpec> schemes);

}  // namespace sonvale::win32
