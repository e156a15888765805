#include "main_thread.hpp"

#include <windows.h>

#include <deque>
#include <mutex>

namespace sonvale::win32 {
namespace {

// Tasks wait in a queue of their own, and a message to a hidden window wakes the loop
// when the queue stops being empty: messages to a thread rather than a window are lost
// while a menu or a dialog runs its own loop, and the system's queue holds only so many.
constexpr UINT kRunTasks = WM_APP + 1;
constexpr const wchar_t* kClassName = L"Sonvale.MainThread";

DWORD main_thread_id = 0;
HWND wake_window = nullptr;
std::mutex queue_lock;
std::deque<std::function<void()>> queue;
// Whether a wake message is on its way (posted, not yet taken). Under queue_lock.
bool wake_pending = false;

void wake() { PostMessageW(wake_window, kRunTasks, 0, 0); }

void run_queued() {
  {
    std::lock_guard guard(queue_lock);
    wake_pending = false;  // the message that brought us here, if one did, is taken
  }
  for (;;) {
    std::function<void()> task;
    bool wake_again = false;
    {
      std::lock_guard guard(queue_lock);
      if (queue.empty()) return;
      task = std::move(queue.front());
      queue.pop_front();
      // The task may run a loop of its own (a dialog, a menu): what waits behind it, and
      // what is posted meanwhile, must be able to wake that loop.
      wake_again = !queue.empty() && !wake_pending;
      if (wake_again) wake_pending = true;
    }
    if (wake_again) wake();
    task();
  }
}

LRESULT CALLBACK wake_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunTasks) {
    run_queued();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

void init_main_thread() {
  main_thread_id = GetCurrentThreadId();
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = wake_proc;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = kClassName;
  RegisterClassExW(&type);
  wake_window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, nullptr);
}

bool on_main_thread() { return GetCurrentThreadId() == main_thread_id; }

void post_to_main(std::function<void()> task) {
  bool needs_wake = false;
  {
    std::lock_guard guard(queue_lock);
    queue.push_back(std::move(task));
    needs_wake = !wake_pending;
    wake_pending = true;
  }
  if (needs_wake) wake();
}

void run_on_main(std::function<void()> task) {
  if (on_main_thread())
    task();
  else
    post_to_main(std::move(task));
}

void run_main_loop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void quit_main_loop() { PostQuitMessage(0); }

void drain_main_loop() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  run_queued();
}

}  // namespace sonvale::win32
