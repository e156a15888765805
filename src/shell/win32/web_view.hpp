#pragma once
// The page inside the main window: a WebView2 control on the app's own schemes, with the
// channel to the host, audio allowed without a gesture, and navigation kept on the app.
#include <memory>
#include <string>

#include "page_view.hpp"
#include "webview2_loader.hpp"

namespace sonvale::win32 {

/// Starts the engine in `parent` at once; the page shows once it is up. The engine keeps
/// its own files in `user_data_folder`. `loader` must outlive the view.
std::unique_ptr<PageView> make_web_view(HWND parent, const WebView2Loader& loader, std::wstring user_data_folder,
                                        PageViewOptions options);

}  // namespace sonvale::win32
