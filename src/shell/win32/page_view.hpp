#pragma once
// What the shell asks of the view that shows the page inside the main window: the
// WebView2 control, or in test builds a stand-in that is the page's channel alone.
#include <windows.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "serving/document_server.hpp"

namespace sonvale::win32 {

/// The interface's background (its --background-color; the interface is dark in every
/// system theme): the window and the view show it until the page draws, so nothing
/// flashes white at start or while resizing.
inline constexpr BYTE kPageBackground[3] = {0x0b, 0x0e, 0x14};

struct PageViewOptions {
  const DocumentServer* document = nullptr;
  /// The folders whose files the page may read, asked at each request.
  std::function<std::vector<std::filesystem::path>()> scope_roots;
  /// A message from the app's own document (JSON text); never called for other pages.
  std::function<void(std::string)> on_page_message;
  /// The files the app's document handed over with its next message (a drop's files),
  /// called just before that message.
  std::function<void(std::vector<std::filesystem::path>)> on_page_files;
  /// Web links the page tries to open or navigate to.
  std::function<void(const std::string&)> open_link;
  /// A media key pressed while the page has the keyboard (APPCOMMAND_* value); true when
  /// it was handled.
  std::function<bool(int command)> on_media_key;
  /// The engine could not start, or ended and could not start again.
  std::function<void(HRESULT error)> on_failure;
};

class PageView {
 public:
  virtual ~PageView() = default;
  /// Shows the app's own document.
  virtual void load_document() = 0;
  /// Hands one JSON message to the page's bridge. Call on the event loop.
  virtual void deliver(const std::string& message_json) = 0;
  /// Fills `client` of the parent window; hidden while the window is not in sight.
  virtual void place(RECT client, bool in_sight) = 0;
  /// Gives the page the keyboard focus.
  virtual void take_focus() = 0;
  /// The parent window moved on the screen (its client area did not change): what the
  /// view shows over it (pop-ups, drop-down lists) follows.
  virtual void parent_moved() {}
};

}  // namespace sonvale::win32
