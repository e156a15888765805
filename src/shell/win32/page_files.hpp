#pragma once
// Files the page hands over with a message: in WebView2 the page posts them beside its
// text (chrome.webview.postMessageWithAdditionalObjects, as a drop's DataTransfer.files),
// and the host reads each one's path from the message.
#include <WebView2.h>

#include <filesystem>
#include <vector>

namespace sonvale::win32 {

/// The paths of the files among the message's additional objects, in their order; none
/// when it has none, holds no file, or the engine is older than such messages. Other
/// kinds of object are passed over.
std::vector<std::filesystem::path> files_handed_over(ICoreWebView2WebMessageReceivedEventArgs* message);

}  // namespace sonvale::win32
