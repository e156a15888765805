#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "bridge/command_dispatcher.hpp"
#include "serving/embedded_file.hpp"
#include "shell.hpp"

namespace sonvale {

struct WindowSpec {
  std::string label;
  std::string title;
  int width = 0;   // logical pixels
  int height = 0;  // logical pixels
  bool resizable = true;
  /// The smallest inner size, in logical pixels, at which every control stays reachable.
  int min_width = 0;
  int min_height = 0;
};

/// Everything the shell needs to become this program, assembled before it runs.
struct AppSetup {
  std::string app_id;
  WindowSpec main_window;
  std::span<const EmbeddedFile> document;
  std::unique_ptr<CommandDispatcher> commands;
  /// Runs once the main window exists; throwing stops the program with the message.
  std::function<void(Shell&)> on_ready;
  /// Returns true to cancel a close request.
  std::function<bool(Shell&, Window&, WindowEvent)> on_window_event;
  /// Carries out a request from outside the program (a second start, a desktop action);
  /// runs on the event loop once the program is up.
  std::function<void(Shell&, AppRequest)> on_request;
  bool store_facility = true;
  bool link_opener = true;
};

/// The application configuration, commands and handlers of Sonvale. The main window is
/// titled in the host's language as it is then (see use_system_language).
AppSetup make_app_setup();

/// Start-up step: the host's texts follow the language the page says it speaks
/// ("ui://language"), for the rest of the program, the main window's title at once.
void follow_page_language(Shell& shell);

}  // namespace sonvale
