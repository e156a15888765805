#pragma once
#include <functional>

namespace sonvale::gtk {

/// Whether the caller runs on the GTK event loop's thread.
bool on_main_thread();

/// Runs `task` on the event loop: at once when already there, otherwise soon.
void run_on_main(std::function<void()> task);

/// Always queues `task` for a later turn of the event loop.
void post_to_main(std::function<void()> task);

}  // namespace sonvale::gtk
