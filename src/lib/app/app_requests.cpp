/*
 * Carries requests from outside the program to actions that exist already: showing goes through
 * bring_back_main_window, and play-pause is passed on as a choice of the tray's play item.
 */
#include "app/app_requests.hpp"

#include "tray/tray.hpp"
#include "tray/tray_texts.hpp"

namespace sonvale {

void bring_back_main_window(Shell& shell) {
  Window* window = shell.window("main");
  if (!window) return;
  window->show();
  window->unminimise();
  window->focus();
  refresh_window_item(shell);
}

void handle_app_request(Shell& shell, AppRequest request) {
  switch (request) {
    case AppRequest::ShowWindow:
      bring_back_main_window(shell);
      break;
    case AppRequest::TogglePlay:
      choose_tray_item(shell, tray_text::kTogglePlayId);
      break;
  }
}

}  // namespace sonvale
