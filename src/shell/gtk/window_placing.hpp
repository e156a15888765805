#pragma once
// Placing a GTK window where it was and reading where it is now. Only X11 lets a
// program place its windows; elsewhere (Wayland) the size is kept and the desktop
// chooses the place.
#include <gtk/gtk.h>

#include "app/window_placement.hpp"

namespace sonvale::gtk {

/// Sets the window's minimum inner size, then (before it is first shown) the kept
/// size, fitted to the screen it opens on; the kept position only when the window's top
/// stays on a screen of this desktop; and the maximised state.
void place_window(GtkWindow* window, const WindowPlacement& placement, int min_width, int min_height);

/// Where the window is and how large it is, unless it is maximised, full screen or
/// tiled: `normal` is then left as it was (so that the size it comes back to is kept).
/// Returns whether it is maximised.
bool read_placement(GtkWindow* window, WindowPlacement& normal);

}  // namespace sonvale::gtk
