#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

#include "app/app_setup.hpp"
#include "app/window_placement.hpp"
#include "shell.hpp"

namespace sonvale::win32 {

/// The program's top-level window: a system frame whose title bar follows the system's
/// light or dark setting, sized in logical pixels for the monitor's scale and never
/// smaller than the window's minimum size; it opens where it was left. Visibility
/// and the minimised state are kept in atomics updated on the event loop, so any thread
/// can ask without touching the window.
class MainWindow final : public Window {
 public:
  struct Handlers {
    std::function<bool(WindowEvent)> on_event;  // true cancels a close
    /// The client area changed size, or the window was shown, hidden or minimised.
    std::function<void(RECT client, bool in_sight)> on_layout;
    /// The window moved on the screen.
    std::function<void()> on_moved;
    /// The window took the keyboard focus: it belongs to its content.
    std::function<void()> on_focus;
    /// A WM_APPCOMMAND command (APPCOMMAND_*); true when it was handled.
    std::function<bool(int command)> on_app_command;
    /// The user moved, resized, maximised or restored the window: where it is now. The
    /// position is the frame's top-left corner in the screen's own pixels.
    std::function<void(const WindowPlacement&)> on_placed;
    /// No such change came for half a second: the last one can be written.
    std::function<void()> on_placement_settled;
    /// The session ends (sign-out, shutdown, restart) or the Restart Manager asks the
    /// program to close (`close_app`): everything is to be written before this returns,
    /// as the process may be ended at any moment after.
    std::function<void(bool close_app)> on_session_end;
  };

  /// Opens (hidden) with `placement`: its position only where the title bar lands on a
  /// monitor's work area, its size fitted to that monitor, maximised at the first `show`
  /// when it was. `icon_resource` names the executable's icon group that the window shows.
  MainWindow(const WindowSpec& spec, const WindowPlacement& placement, int icon_resource, Handlers handlers);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND handle() const { return window_; }

  std::optional<bool> is_visible() const override { return visible_.load(); }
  std::optional<bool> is_minimised() const override { return minimised_.load(); }
  void show() override;
  void hide() override;
  void unminimise() override;
  void minimise() override;
  void focus() override;
  void set_title(std::string title) override;

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  void emit(WindowEvent event) {
    if (handlers_.on_event) handlers_.on_event(event);
  }
  void layout();
  void apply_theme();
  void fit_to_monitor();
  void report_placement();

  HWND window_ = nullptr;
  Handlers handlers_;
  // The view's window is a child: the frame never paints over it.
  DWORD style_ = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  int min_width_ = 0;   // logical pixels
  int min_height_ = 0;
  WindowPlacement placement_;     // main thread only
  bool start_maximised_ = false;  // main thread only
  std::atomic<bool> visible_{false};
  std::atomic<bool> minimised_{false};
  bool dark_ = false;  // main thread only
};

}  // namespace sonvale::win32
