#pragma once
#include <functional>

namespace sonvale::win32 {

/// Makes the calling thread the event loop's thread. Call once, before anything is
/// posted and before the loop runs.
void init_main_thread();

/// Whether the caller runs on the event loop's thread.
bool on_main_thread();

/// Runs `task` on the event loop: at once when already there, otherwise soon.
void run_on_main(std::function<void()> task);

/// Always queues `task` for a later turn of the event loop. Callable from any thread;
/// tasks run in the order posted, also while a menu or a dialog runs a loop of its own.
void post_to_main(std::function<void()> task);

/// Runs the event loop until `quit_main_loop` is called on its thread.
void run_main_loop();
void quit_main_loop();

/// Runs what is queued now, tasks and window messages, without waiting.
void drain_main_loop();

}  // namespace sonvale::win32
