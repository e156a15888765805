#pragma once
// What the tray logic asks of the platform's notification area. The backend only shows
// what it is told: every decision (texts, marks, what to emit) is made by the caller.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tray/tray_menu.hpp"

namespace sonvale {

enum class MouseButton { Left, Middle, Right, Other };
enum class ClickPhase { Press, DoublePress, Release, Move };

/// A mouse event on the tray icon.
struct TrayClick {
  MouseButton button;
  ClickPhase phase;
};

/// An image as straight (not premultiplied) RGBA bytes, row after row.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4
};

/// What the icon tells when the pointer rests on it.
struct TrayTooltip {
  std::string title;  // the program's name
  std::string text;   // what it is doing
  bool operator==(const TrayTooltip&) const = default;
};

struct TrayIconSpec {
  std::string id;
  /// The icon as PNG bytes; when empty, `image` is used as it is.
  std::vector<unsigned char> png;
  RgbaImage image;
  /// An empty title and text: no tooltip.
  TrayTooltip tooltip;
};

struct TrayHandlers {
  std::function<void(const std::string& item_id)> on_menu_choice;
  std::function<void(const TrayClick&)> on_click;
  /// Whether a tray on the desktop now holds the icon (one that took it, not merely one
  /// it was offered to); called whenever that changes, starting from "not held".
  std::function<void(bool held)> on_held;
};

/// A notification-area icon with a menu. Handlers are called on the event loop. The
/// menu is opened by the platform on a right click, never on a left click.
class TrayBackend : public MenuChangeSink {
 public:
  /// Decodes the image and shows the icon with `menu`. Called on the event loop; throws
  /// std::runtime_error with a description when the image or the icon cannot be made.
  virtual void create_icon(const TrayIconSpec& spec, std::shared_ptr<const TrayMenu> menu,
                           TrayHandlers handlers) = 0;

  /// Shows `menu` in place of the current one. Callable from any thread; the change
  /// reaches the screen on the event loop, and the caller never waits for it.
  virtual void set_menu(std::shared_ptr<const TrayMenu> menu) = 0;

  /// Shows `tooltip` in place of the current one; callable from any thread like set_menu.
  virtual void set_tooltip(TrayTooltip tooltip) = 0;
};

}  // namespace sonvale
