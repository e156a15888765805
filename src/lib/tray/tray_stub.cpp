#include "tray.hpp"

// Until the tray lands the start-up step has nothing to build and no item to refresh.
namespace sonvale {
void build_tray(Shell&) {}
void refresh_window_item(Shell&) {}
}  // namespace sonvale
