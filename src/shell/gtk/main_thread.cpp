/*
 * Queues closures on GLib's default main context as one-shot sources.
 */
#include "main_thread.hpp"

#include <glib.h>

namespace sonvale::gtk {

bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

void post_to_main(std::function<void()> task) {
  auto* boxed = new std::function<void()>(std::move(task));
  // The box is freed by the destroy notify, which GLib calls after the task has run or when the
  // source is removed unrun.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void run_on_main(std::function<void()> task) {
  if (on_main_thread())
    task();
  else
    post_to_main(std::move(task));
}

}  // namespace sonvale::gtk
