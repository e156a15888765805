#include "window_placing.hpp"

#include <gdk/gdkx.h>

#include <algorithm>

namespace sonvale::gtk {
namespace {

bool desktop_places_windows_itself() { return !GDK_IS_X11_DISPLAY(gdk_display_get_default()); }

// The work area of the screen holding the point, if any screen does.
std::optional<GdkRectangle> work_area_at(int x, int y) {
  GdkDisplay* display = gdk_display_get_default();
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle area;
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
    if (x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height) return area;
  }
  return std::nullopt;
}

// Room enough of the title bar on a screen to grab it.
constexpr int kGrabInset = 40;

}  // namespace

void place_window(GtkWindow* window, const WindowPlacement& placement, int min_width, int min_height) {
  GdkGeometry hints{};
  hints.min_width = min_width;
  hints.min_height = min_height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);

  std::optional<GdkRectangle> area;
  if (placement.x && placement.y && !desktop_places_windows_itself())
    area = work_area_at(*placement.x + kGrabInset, *placement.y + kGrabInset / 2);
  if (area) gtk_window_move(window, *placement.x, *placement.y);

  // A window kept larger than the screen it now opens on (a smaller monitor, a lower
  // resolution) is made to fit.
  GdkRectangle fit;
  if (area) {
    fit = *area;
  } else {
    GdkMonitor* primary = gdk_display_get_primary_monitor(gdk_display_get_default());
    if (!primary) primary = gdk_display_get_monitor(gdk_display_get_default(), 0);
    fit = GdkRectangle{0, 0, placement.width, placement.height};
    if (primary) gdk_monitor_get_workarea(primary, &fit);
  }
  gtk_window_set_default_size(window, std::max(min_width, std::min(placement.width, fit.width)),
                              std::max(min_height, std::min(placement.height, fit.height)));
  if (placement.maximised) gtk_window_maximize(window);
}

bool read_placement(GtkWindow* window, WindowPlacement& normal) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  const GdkWindowState state = surface ? gdk_window_get_state(surface) : GdkWindowState(0);
  const bool maximised = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  if (maximised || (state & (GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED)) != 0) return maximised;
  gtk_window_get_size(window, &normal.width, &normal.height);
  if (desktop_places_windows_itself()) return false;
  int x = 0, y = 0;
  gtk_window_get_position(window, &x, &y);
  normal.x = x;
  normal.y = y;
  return false;
}

}  // namespace sonvale::gtk
