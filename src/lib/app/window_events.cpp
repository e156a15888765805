#include "app/window_events.hpp"

#include "bridge/event_bus.hpp"
#include "bridge/tray_contract.hpp"
#include "tray/tray.hpp"

namespace sonvale {

void put_window_away(Shell& shell, Window& window) {
  // Hidden, only a tray icon leads back to the window; without one it stays listed.
  if (tray_holds_icon(shell))
    window.hide();
  else
    window.minimise();
  refresh_window_item(shell);
}

bool handle_window_event(Shell& shell, Window& window, WindowEvent event) {
  switch (event) {
    case WindowEvent::CloseRequested:
      put_window_away(shell, window);
      return true;
    case WindowEvent::Resized:
    case WindowEvent::Focused:
    case WindowEvent::ScaleFactorChanged:
    case WindowEvent::ThemeChanged:
      refresh_window_item(shell);
      return false;
    case WindowEvent::Covered:
    case WindowEvent::Uncovered:
      // Nothing moves on a window nobody can see: the interface holds its animations.
      shell.events().emit(kWindowCovered, event == WindowEvent::Covered ? "true" : "false");
      return false;
    case WindowEvent::Moved:
    case WindowEvent::Destroyed:
    case WindowEvent::FileDrop:
      return false;
  }
  return false;
}

}  // namespace sonvale
