#include "win32_tray_backend.hpp"

#include <windows.h>
#include <windowsx.h>
#include <shellapi.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "main_thread.hpp"
#include "wide_text.hpp"
#include "win32_menu_view.hpp"

namespace sonvale::win32 {
namespace {

constexpr const wchar_t* kClassName = L"Sonvale.TrayIcon";
constexpr UINT kIconMessage = WM_APP + 2;
constexpr UINT kIconId = 1;

HICON icon_from_png(const std::vector<unsigned char>& png, int size) {
  // Since Windows Vista an icon resource may be a PNG image as it is.
  HICON icon = CreateIconFromResourceEx(const_cast<unsigned char*>(png.data()), static_cast<DWORD>(png.size()),
                                        TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR);
  if (!icon) throw std::runtime_error("cannot decode the tray image (error " + std::to_string(GetLastError()) + ")");
  return icon;
}

HICON icon_from_rgba(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    throw std::runtime_error("cannot decode the tray image: no pixels");
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = image.width;
  header.bV5Height = -image.height;  // top row first
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!colour) throw std::runtime_error("cannot make the tray image");
  auto* out = static_cast<unsigned char*>(bits);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    out[i] = image.pixels[i + 2];
    out[i + 1] = image.pixels[i + 1];
    out[i + 2] = image.pixels[i];
    out[i + 3] = image.pixels[i + 3];
  }
  HBITMAP mask = CreateBitmap(image.width, image.height, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(colour);
  if (!icon) throw std::runtime_error("cannot make the tray image");
  return icon;
}

// The scale the notification area draws at: that of the taskbar's monitor now (the
// taskbar is per-monitor aware: its window's DPI is its monitor's). The system's scale is
// the one the user signed in with, which a later change of the main display's scale
// leaves behind (the taskbar then tells with TaskbarCreated, and the icon is drawn again).
UINT taskbar_dpi() {
  HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  const UINT dpi = taskbar ? GetDpiForWindow(taskbar) : 0;
  return dpi > 0 ? dpi : GetDpiForSystem();
}

// The notification area shows one text: the title, and what the program does on a line
// of its own below it.
std::wstring tip_text(const TrayTooltip& tooltip) {
  if (tooltip.text.empty()) return widen(tooltip.title);
  if (tooltip.title.empty()) return widen(tooltip.text);
  return widen(tooltip.title + "\n" + tooltip.text);
}

class Win32TrayBackend;
// The backends alive, on the event loop's thread only.
std::vector<Win32TrayBackend*> live_backends;

class Win32TrayBackend final : public TrayBackend {
 public:
  Win32TrayBackend() : taskbar_created_(RegisterWindowMessageW(L"TaskbarCreated")) { live_backends.push_back(this); }

  ~Win32TrayBackend() override {
    std::erase(live_backends, this);
    if (window_) {
      remove_icon();
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      DestroyWindow(window_);
    }
    if (icon_) DestroyIcon(icon_);
  }

  void create_icon(const TrayIconSpec& spec, std::shared_ptr<const TrayMenu> menu, TrayHandlers handlers) override {
    spec_ = spec;
    icon_ = make_icon();
    handlers_ = std::move(handlers);
    menu_.show(std::move(menu));
    create_window();
    add_icon();
  }

  void set_menu(std::shared_ptr<const TrayMenu> menu) override {
    post_to_main([this, menu = std::move(menu)]() mutable { menu_.show(std::move(menu)); });
  }

  void set_tooltip(TrayTooltip tooltip) override {
    post_to_main([this, tooltip = std::move(tooltip)] {
      if (tooltip == spec_.tooltip) return;
      spec_.tooltip = tooltip;
      if (!held_ || retired_) return;  // added with it once the taskbar takes the icon
      NOTIFYICONDATAW data = icon_data();
      set_tip(data);
      Shell_NotifyIconW(NIM_MODIFY, &data);
    });
  }

  /// The icon leaves the notification area and is not added again.
  void retire() {
    if (retired_) return;
    retired_ = true;
    if (window_) remove_icon();
  }

  void item_changed(const TrayMenuItem& item) override {
    // Only the address travels: the item is looked up among the shown ones on the loop.
    post_to_main([this, key = &item] { menu_.update(key); });
  }

 private:
  HICON make_icon() const {
    const int size = GetSystemMetricsForDpi(SM_CXSMICON, taskbar_dpi());
    return spec_.png.empty() ? icon_from_rgba(spec_.image) : icon_from_png(spec_.png, size);
  }

  void create_window() {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = window_proc;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = kClassName;
    RegisterClassExW(&type);
    // A top-level window that is never shown: the taskbar's broadcast reaches no
    // message-only window.
    window_ = CreateWindowExW(0, kClassName, L"Sonvale", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, type.hInstance,
                              nullptr);
    if (!window_) throw std::runtime_error("cannot make the tray's window (error " + std::to_string(GetLastError()) + ")");
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }

  NOTIFYICONDATAW icon_data() const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kIconId;
    return data;
  }

  // Adds the icon; the taskbar may not be there yet (at log-on) or may have gone, and
  // says so with its broadcast once it is.
  void add_icon() {
    if (retired_) return;
    NOTIFYICONDATAW data = icon_data();
    data.uFlags = NIF_MESSAGE | NIF_ICON;
    data.uCallbackMessage = kIconMessage;
    data.hIcon = icon_;
    set_tip(data);
    // After a change of scale the taskbar may still hold the icon: it is then replaced.
    const bool added = Shell_NotifyIconW(NIM_ADD, &data) != FALSE || Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
    if (added) {
      data.uVersion = NOTIFYICON_VERSION_4;
      Shell_NotifyIconW(NIM_SETVERSION, &data);
    }
    report_held(added);
  }

  void set_tip(NOTIFYICONDATAW& data) const {
    // With the version 4 behaviour the standard tip shows only when asked for.
    data.uFlags |= NIF_TIP | NIF_SHOWTIP;
    lstrcpynW(data.szTip, tip_text(spec_.tooltip).c_str(), ARRAYSIZE(data.szTip));
  }

  void remove_icon() {
    NOTIFYICONDATAW data = icon_data();
    Shell_NotifyIconW(NIM_DELETE, &data);
  }

  void report_held(bool held) {
    if (held == held_) return;
    held_ = held;
    if (handlers_.on_held) handlers_.on_held(held);
  }

  void click(MouseButton button, ClickPhase phase) {
    if (handlers_.on_click) handlers_.on_click(TrayClick{button, phase});
  }

  void icon_event(UINT event, WPARAM anchor) {
    switch (event) {
      case WM_LBUTTONDOWN: click(MouseButton::Left, ClickPhase::Press); break;
      case WM_LBUTTONUP: click(MouseButton::Left, ClickPhase::Release); break;
      case WM_LBUTTONDBLCLK: click(MouseButton::Left, ClickPhase::DoublePress); break;
      case WM_MBUTTONDOWN: click(MouseButton::Middle, ClickPhase::Press); break;
      case WM_MBUTTONUP: click(MouseButton::Middle, ClickPhase::Release); break;
      case WM_RBUTTONDOWN: click(MouseButton::Right, ClickPhase::Press); break;
      case WM_RBUTTONUP: click(MouseButton::Right, ClickPhase::Release); break;
      case WM_MOUSEMOVE: click(MouseButton::Other, ClickPhase::Move); break;
      case NIN_KEYSELECT:
        // Chosen from the keyboard (Win+B, the arrows, then Enter or Space): as a left click.
        click(MouseButton::Left, ClickPhase::Press);
        click(MouseButton::Left, ClickPhase::Release);
        break;
      case WM_CONTEXTMENU: {
        // A right click brings WM_RBUTTONUP and then this (so does the keyboard): the
        // menu opens here only.
        const POINT where{GET_X_LPARAM(anchor), GET_Y_LPARAM(anchor)};
        if (auto chosen = menu_.open(window_, where); chosen && handlers_.on_menu_choice)
          handlers_.on_menu_choice(*chosen);
        break;
      }
      default:
        break;
    }
  }

  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<Win32TrayBackend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == kIconMessage) {
      // Version 4: the event in the low word, the anchor point in wparam.
      self->icon_event(LOWORD(lparam), wparam);
      return 0;
    }
    if (self && message == self->taskbar_created_) {
      // A new taskbar (Explorer restarted, or the scale changed): add the icon again,
      // drawn for the scale now in force.
      try {
        HICON icon = self->make_icon();
        DestroyIcon(self->icon_);
        self->icon_ = icon;
      } catch (const std::exception&) {
        // The icon drawn before serves.
      }
      self->add_icon();
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  const UINT taskbar_created_;
  TrayIconSpec spec_;
  TrayHandlers handlers_;
  Win32MenuView menu_;
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  bool held_ = false;
  bool retired_ = false;
};

}  // namespace

void remove_tray_icons() {
  for (Win32TrayBackend* backend : live_backends) backend->retire();
}

std::unique_ptr<TrayBackend> make_win32_tray_backend() { return std::make_unique<Win32TrayBackend>(); }

}  // namespace sonvale::win32
