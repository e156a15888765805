#include "main_window.hpp"

#include <dwmapi.h>

#include <algorithm>
#include <optional>

#include "main_thread.hpp"
#include "page_view.hpp"
#include "wide_text.hpp"

namespace sonvale::win32 {
namespace {

constexpr const wchar_t* kClassName = L"Sonvale.MainWindow";
// Not named by these headers: the title bar drawn dark (Windows 10 20H1 and later).
constexpr DWORD kUseImmersiveDarkMode = 20;

// Room enough of the title bar on a monitor to grab it.
constexpr int kGrabInset = 40;
// A resize by hand sends many changes: the last one is written once they have settled.
constexpr UINT_PTR kPlacementTimer = 1;
constexpr UINT kPlacementSettleMs = 500;

// Whether the user chose dark for applications (Settings, Colours); light when unknown.
bool system_prefers_dark() {
  DWORD light = 1;
  DWORD size = sizeof light;
  RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
               L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  return light == 0;
}

// The outer size that gives a client area of width x height logical pixels at `dpi`.
SIZE outer_size(int width, int height, DWORD style, UINT dpi) {
  RECT rect{0, 0, MulDiv(width, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI),
            MulDiv(height, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI)};
  AdjustWindowRectExForDpi(&rect, style, FALSE, 0, dpi);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// The work area of the monitor holding the point, if any monitor does.
std::optional<RECT> work_area_at(POINT point) {
  HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONULL);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!monitor || !GetMonitorInfoW(monitor, &info) || !PtInRect(&info.rcWork, point)) return std::nullopt;
  return info.rcWork;
}

void register_class(int icon_resource, WNDPROC proc) {
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.style = CS_HREDRAW | CS_VREDRAW;
  type.lpfnWndProc = proc;
  type.hInstance = GetModuleHandleW(nullptr);
  // The icon group holds every size; each use takes the one drawn for it.
  type.hIcon = static_cast<HICON>(LoadImageW(type.hInstance, MAKEINTRESOURCEW(icon_resource), IMAGE_ICON, 0, 0,
                                             LR_DEFAULTSIZE | LR_SHARED));
  type.hIconSm = static_cast<HICON>(LoadImageW(type.hInstance, MAKEINTRESOURCEW(icon_resource), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                               LR_SHARED));
  type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  type.hbrBackground = CreateSolidBrush(RGB(kPageBackground[0], kPageBackground[1], kPageBackground[2]));
  type.lpszClassName = kClassName;
  RegisterClassExW(&type);
}

}  // namespace

MainWindow::MainWindow(const WindowSpec& spec, const WindowPlacement& placement, int icon_resource,
                       Handlers handlers)
    : handlers_(std::move(handlers)),
      min_width_(spec.min_width),
      min_height_(spec.min_height),
      placement_(placement),
      start_maximised_(placement.maximised) {
  register_class(icon_resource, window_proc);
  if (!spec.resizable) style_ &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
  // The kept position only where the title bar can still be grabbed (a monitor may have
  // gone since); otherwise the system's choice, the primary monitor for a first window.
  const bool kept_position =
      placement.x && placement.y && work_area_at(POINT{*placement.x + kGrabInset, *placement.y + kGrabInset / 2});
  const SIZE size = outer_size(placement.width, placement.height, style_, GetDpiForSystem());
  window_ = CreateWindowExW(0, kClassName, widen(spec.title).c_str(), style_,
                            kept_position ? *placement.x : CW_USEDEFAULT, kept_position ? *placement.y : CW_USEDEFAULT,
                            size.cx, size.cy, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  fit_to_monitor();
  dark_ = system_prefers_dark();
  apply_theme();
}

MainWindow::~MainWindow() {
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

void MainWindow::show() {
  run_on_main([this] {
    // A window left maximised comes back so, over the size it had before.
    const int command = start_maximised_ ? SW_SHOWMAXIMIZED : IsIconic(window_) ? SW_SHOWMINNOACTIVE : SW_SHOW;
    start_maximised_ = false;
    ShowWindow(window_, command);
    visible_ = true;
  });
}

void MainWindow::hide() {
  run_on_main([this] {
    ShowWindow(window_, SW_HIDE);
    visible_ = false;
  });
}

void MainWindow::unminimise() {
  run_on_main([this] {
    if (IsIconic(window_)) ShowWindow(window_, IsWindowVisible(window_) ? SW_RESTORE : SW_SHOWNOACTIVATE);
    minimised_ = false;
  });
}

void MainWindow::minimise() {
  run_on_main([this] {
    ShowWindow(window_, SW_MINIMIZE);
    minimised_ = IsIconic(window_) != FALSE;
    visible_ = IsWindowVisible(window_) != FALSE;
  });
}

void MainWindow::focus() {
  run_on_main([this] {
    if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
    SetForegroundWindow(window_);
  });
}

void MainWindow::set_title(std::string title) {
  run_on_main([this, title = std::move(title)] { SetWindowTextW(window_, widen(title).c_str()); });
}

LRESULT CALLBACK MainWindow::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  return self->handle_message(message, wparam, lparam);
}

LRESULT MainWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // A close that nobody cancels ends the program, as closing a window does here.
      if (!handlers_.on_event || !handlers_.on_event(WindowEvent::CloseRequested)) PostQuitMessage(0);
      return 0;
    case WM_SHOWWINDOW:
      visible_ = wparam != FALSE;
      break;
    case WM_SIZE: {
      const bool minimised = wparam == SIZE_MINIMIZED;
      minimised_ = minimised;
      layout();
      emit(WindowEvent::Resized);
      report_placement();
      return 0;
    }
    case WM_MOVE:
      if (handlers_.on_moved) handlers_.on_moved();
      report_placement();
      break;
    case WM_GETMINMAXINFO: {
      const SIZE least = outer_size(min_width_, min_height_, style_, GetDpiForWindow(window_));
      reinterpret_cast<MINMAXINFO*>(lparam)->ptMinTrackSize = POINT{least.cx, least.cy};
      return 0;
    }
    case WM_TIMER:
      if (wparam != kPlacementTimer) break;
      KillTimer(window_, kPlacementTimer);
      if (handlers_.on_placement_settled) handlers_.on_placement_settled();
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const auto* position = reinterpret_cast<const WINDOWPOS*>(lparam);
      if (position->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) {
        visible_ = (position->flags & SWP_SHOWWINDOW) != 0;
        layout();
      }
      if (!(position->flags & SWP_NOMOVE)) emit(WindowEvent::Moved);
      break;  // DefWindowProc sends WM_SIZE and WM_MOVE from here
    }
    case WM_ACTIVATE:
      emit(WindowEvent::Focused);
      break;
    case WM_SETFOCUS:
      if (handlers_.on_focus) handlers_.on_focus();
      return 0;
    case WM_DPICHANGED: {
      // The system suggests the rectangle that keeps the logical size on the new monitor.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      emit(WindowEvent::ScaleFactorChanged);
      return 0;
    }
    case WM_SETTINGCHANGE:
      // "ImmersiveColorSet" follows a change of the light or dark setting.
      if (lparam && lstrcmpW(reinterpret_cast<const wchar_t*>(lparam), L"ImmersiveColorSet") == 0) {
        const bool dark = system_prefers_dark();
        if (dark != dark_) {
          dark_ = dark;
          apply_theme();
          emit(WindowEvent::ThemeChanged);
        }
      }
      break;
    case WM_QUERYENDSESSION:
      // Nothing is lost by ending: the stores are written when the end comes.
      return TRUE;
    case WM_ENDSESSION:
      if (wparam && handlers_.on_session_end) handlers_.on_session_end((lparam & ENDSESSION_CLOSEAPP) != 0);
      return 0;
    case WM_APPCOMMAND:
      if (handlers_.on_app_command && handlers_.on_app_command(GET_APPCOMMAND_LPARAM(lparam))) return TRUE;
      break;
    case WM_DESTROY:
      emit(WindowEvent::Destroyed);
      break;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

void MainWindow::layout() {
  if (!handlers_.on_layout) return;
  RECT client{};
  GetClientRect(window_, &client);
  handlers_.on_layout(client, IsWindowVisible(window_) && !IsIconic(window_));
}

// Now that the window is on its monitor, that monitor's scale sets its size, never larger
// than its work area (a smaller monitor, a lower resolution) nor smaller than the minimum.
void MainWindow::fit_to_monitor() {
  const UINT dpi = GetDpiForWindow(window_);
  SIZE size = outer_size(placement_.width, placement_.height, style_, dpi);
  const SIZE least = outer_size(min_width_, min_height_, style_, dpi);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &info)) {
    size.cx = std::min<LONG>(size.cx, info.rcWork.right - info.rcWork.left);
    size.cy = std::min<LONG>(size.cy, info.rcWork.bottom - info.rcWork.top);
  }
  SetWindowPos(window_, nullptr, 0, 0, std::max(size.cx, least.cx), std::max(size.cy, least.cy),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Takes the window's placement while it is in sight and neither minimised nor
// maximised; maximised, only that is taken, so the size it comes back to is kept.
void MainWindow::report_placement() {
  if (!IsWindowVisible(window_) || IsIconic(window_)) return;
  WindowPlacement now = placement_;
  now.maximised = IsZoomed(window_) != FALSE;
  if (!now.maximised) {
    RECT frame{};
    RECT client{};
    GetWindowRect(window_, &frame);
    GetClientRect(window_, &client);
    const int dpi = static_cast<int>(GetDpiForWindow(window_));
    now.width = MulDiv(client.right, USER_DEFAULT_SCREEN_DPI, dpi);
    now.height = MulDiv(client.bottom, USER_DEFAULT_SCREEN_DPI, dpi);
    now.x = frame.left;
    now.y = frame.top;
  }
  if (now == placement_) return;
  placement_ = now;
  if (handlers_.on_placed) handlers_.on_placed(placement_);
  SetTimer(window_, kPlacementTimer, kPlacementSettleMs, nullptr);
}

void MainWindow::apply_theme() {
  const BOOL dark = dark_ ? TRUE : FALSE;
  DwmSetWindowAttribute(window_, kUseImmersiveDarkMode, &dark, sizeof dark);
}

}  // namespace sonvale::win32
