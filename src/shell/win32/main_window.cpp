#include "main_window.hpp"

#include <dwmapi.h>

#include "main_thread.hpp"
#include "wide_text.hpp"

namespace sonvale::win32 {
namespace {

constexpr const wchar_t* kClassName = L"Sonvale.MainWindow";
// Not named by these headers: the title bar drawn dark (Windows 10 20H1 and later).
constexpr DWORD kUseImmersiveDarkMode = 20;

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
  type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  type.lpszClassName = kClassName;
  RegisterClassExW(&type);
}

}  // namespace

MainWindow::MainWindow(const std::string& title, int width, int height, bool resizable, int icon_resource,
                       Handlers handlers)
    : handlers_(std::move(handlers)) {
  register_class(icon_resource, window_proc);
  DWORD style = WS_OVERLAPPEDWINDOW;
  if (!resizable) style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
  // The size is in logical pixels: scaled for the monitor the window opens on (the
  // primary one, where CW_USEDEFAULT puts a first window).
  const SIZE size = outer_size(width, height, style, GetDpiForSystem());
  window_ = CreateWindowExW(0, kClassName, widen(title).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, size.cx,
                            size.cy, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  dark_ = system_prefers_dark();
  apply_theme();
}

MainWindow::~MainWindow() {
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

void MainWindow::show() {
  run_on_main([this] {
    ShowWindow(window_, IsIconic(window_) ? SW_SHOWMINNOACTIVE : SW_SHOW);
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
      return 0;
    }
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

void MainWindow::apply_theme() {
  const BOOL dark = dark_ ? TRUE : FALSE;
  DwmSetWindowAttribute(window_, kUseImmersiveDarkMode, &dark, sizeof dark);
}

}  // namespace sonvale::win32
