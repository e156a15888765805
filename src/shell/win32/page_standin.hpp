#pragma once
// Test builds only: a stand-in for the web view that is the page's channel and nothing
// else, so the shell's platform parts run where no WebView2 runtime exists (Wine). Each
// line on standard input is a message from the page; each message for the page is
// written to standard output as one line. A line {"standin":"files","paths":[…]} hands
// those files over with the next message, as the engine hands over a drop's files.
#include <memory>

#include "page_view.hpp"

namespace sonvale::win32 {

/// Whether this start asks for the stand-in (SONVALE_PAGE_STANDIN=stdio).
bool page_standin_requested();

std::unique_ptr<PageView> make_page_standin(PageViewOptions options);

}  // namespace sonvale::win32
