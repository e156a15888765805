/*
 * Wraps one GTK top-level window: requests go in through run_on_main, and what GTK reports comes
 * back through static signal handlers that get the object as `self`. A handler that keeps state
 * updates it before it calls on_event_, so a listener that asks the window sees the new value.
 * Size, move and window-state changes also go through report_placement, which calls on_placed_
 * only when the placement differs from the last one. Queued tasks capture the bare `this`, so the
 * object must outlive them.
 */
#include "main_window.hpp"

#include "main_thread.hpp"
#include "window_placing.hpp"

namespace sonvale::gtk {

MainWindow::MainWindow(const WindowSpec& spec, const WindowPlacement& placement, EventHandler on_event,
                       PlacementHandler on_placed)
    : window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      on_event_(std::move(on_event)),
      on_placed_(std::move(on_placed)),
      placement_(placement) {
  // GTK holds its own reference to a top-level window; this second one keeps window_ a valid
  // pointer even after GTK has destroyed the window.
  g_object_ref_sink(window_);
  gtk_window_set_title(window_, spec.title.c_str());
  // Logical pixels: GTK scales them.
  place_window(window_, placement, spec.min_width, spec.min_height);
  gtk_window_set_resizable(window_, spec.resizable);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus), this);
  g_signal_connect(window_, "show", G_CALLBACK(on_visibility), this);
  g_signal_connect(window_, "hide", G_CALLBACK(on_visibility), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(on_scale), this);
  // Only an X server without a compositing manager reports a window as fully obscured;
  // elsewhere nothing arrives and the window counts as in sight.
  gtk_widget_add_events(GTK_WIDGET(window_), GDK_VISIBILITY_NOTIFY_MASK);
  g_signal_connect(window_, "visibility-notify-event", G_CALLBACK(on_obscured), this);
  GtkSettings* settings = gtk_settings_get_default();
  theme_handlers_[0] = g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(on_theme), this);
  theme_handlers_[1] =
      g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(on_theme), this);
}

// Handlers go first: destroying a window hides it, and the signals sent on the way would call into
// an object being torn down. The settings object is shared and outlives the window, so its
// handlers are removed by their stored ids. The unref comes last because that reference keeps
// window_ valid through the destroy.
MainWindow::~MainWindow() {
  GtkSettings* settings = gtk_settings_get_default();
  for (gulong id : theme_handlers_)
    if (id) g_signal_handler_disconnect(settings, id);
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(GTK_WIDGET(window_));
  g_object_unref(window_);
}

void MainWindow::show() {
  run_on_main([this] {
    gtk_widget_show(GTK_WIDGET(window_));
    visible_ = true;
  });
}

void MainWindow::hide() {
  run_on_main([this] {
    gtk_widget_hide(GTK_WIDGET(window_));
    visible_ = false;
  });
}

void MainWindow::unminimise() {
  run_on_main([this] {
    gtk_window_deiconify(window_);
    // Cleared without waiting for on_state, so is_minimised() is false as soon as this task has
    // run.
    minimised_ = false;
  });
}

// The state follows when the window manager reports it: without one nothing changes.
void MainWindow::minimise() {
  run_on_main([this] { gtk_window_iconify(window_); });
}

void MainWindow::focus() {
  run_on_main([this] { gtk_window_present(window_); });
}

void MainWindow::set_title(std::string title) {
  run_on_main([this, title = std::move(title)] { gtk_window_set_title(window_, title.c_str()); });
}

gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  // TRUE stops GTK's default answer, which destroys the window. Only here does the result of
  // on_event_ count; emit() drops it.
  return static_cast<MainWindow*>(self)->on_event_(WindowEvent::CloseRequested) ? TRUE : FALSE;
}

gboolean MainWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
    window->minimised_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    window->emit(WindowEvent::Resized);
  }
  if (event->changed_mask & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED))
    window->report_placement();
  return FALSE;
}

gboolean MainWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // Size is compared first, so an event that changes both size and place is told as Resized alone
  // and x_, y_ keep their old values. From 800x600 at 0,0, an event with 900x600 at 10,0 gives
  // Resized; the same event again gives Moved.
  if (event->width != window->width_ || event->height != window->height_) {
    window->width_ = event->width;
    window->height_ = event->height;
    window->emit(WindowEvent::Resized);
  } else if (event->x != window->x_ || event->y != window->y_) {
    window->x_ = event->x;
    window->y_ = event->y;
    window->emit(WindowEvent::Moved);
  } else {
    return FALSE;
  }
  window->report_placement();
  return FALSE;
}

void MainWindow::report_placement() {
  if (!gtk_widget_get_realized(GTK_WIDGET(window_))) return;
  // Starts from the last placement, so whatever is not read anew carries over.
  WindowPlacement now = placement_;
  now.maximised = read_placement(window_, now);
  // The shell restarts its save delay at each on_placed_ call; an unchanged placement leaves that
  // delay alone.
  if (now == placement_) return;
  placement_ = now;
  on_placed_(placement_);
}

// Connected to both focus-in and focus-out, so Focused says that the focus changed, not which way.
gboolean MainWindow::on_focus(GtkWidget*, GdkEventFocus*, gpointer self) {
  static_cast<MainWindow*>(self)->emit(WindowEvent::Focused);
  return FALSE;
}

// Catches changes that bypass show() and hide(), such as the shell's gtk_widget_show_all.
void MainWindow::on_visibility(GtkWidget* widget, gpointer self) {
  static_cast<MainWindow*>(self)->visible_ = gtk_widget_get_visible(widget);
}

gboolean MainWindow::on_obscured(GtkWidget*, GdkEventVisibility* event, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  const bool covered = event->state == GDK_VISIBILITY_FULLY_OBSCURED;
  // A partly covered window counts as uncovered, so going from partly to fully visible sends
  // nothing.
  if (covered != window->covered_) {
    window->covered_ = covered;
    window->emit(covered ? WindowEvent::Covered : WindowEvent::Uncovered);
  }
  return FALSE;
}

void MainWindow::on_scale(GObject*, GParamSpec*, gpointer self) {
  static_cast<MainWindow*>(self)->emit(WindowEvent::ScaleFactorChanged);
}

void MainWindow::on_theme(GObject*, GParamSpec*, gpointer self) {
  static_cast<MainWindow*>(self)->emit(WindowEvent::ThemeChanged);
}

}  // namespace sonvale::gtk
