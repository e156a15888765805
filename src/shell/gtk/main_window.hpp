#pragma once
#include <gtk/gtk.h>

#include <atomic>
#include <functional>

#include "app/window_placement.hpp"
#include "shell.hpp"

namespace sonvale::gtk {

/// The program's top-level GTK window. Visibility and minimised state are kept in
/// atomics updated on the event loop, so any thread can ask without touching GTK.
class MainWindow final : public Window {
 public:
  using EventHandler = std::function<bool(WindowEvent)>;  // true cancels a close
  using PlacementHandler = std::function<void(const WindowPlacement&)>;

  /// Opens (hidden) with `placement`, never smaller than the window's minimum size; every
  /// change of size, place or maximised state is told to `on_placed`.
  MainWindow(const WindowSpec& spec, const WindowPlacement& placement, EventHandler on_event, PlacementHandler on_placed);
  ~MainWindow() override;

  GtkWindow* widget() const { return window_; }

  std::optional<bool> is_visible() const override { return visible_.load(); }
  std::optional<bool> is_minimised() const override { return minimised_.load(); }
  void show() override;
  void hide() override;
  void unminimise() override;
  void minimise() override;
  void focus() override;
  void set_title(std::string title) override;

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static gboolean on_focus(GtkWidget*, GdkEventFocus*, gpointer self);
  static void on_visibility(GtkWidget* widget, gpointer self);
  static gboolean on_obscured(GtkWidget* widget, GdkEventVisibility* event, gpointer self);
  static void on_scale(GObject*, GParamSpec*, gpointer self);
  static void on_theme(GObject*, GParamSpec*, gpointer self);
  void emit(WindowEvent event) { on_event_(event); }
  void report_placement();

  GtkWindow* window_;
  EventHandler on_event_;
  PlacementHandler on_placed_;
  WindowPlacement placement_;  // main thread only; the size and place it has when not maximised
  std::atomic<bool> visible_{false};
  std::atomic<bool> minimised_{false};
  bool covered_ = false;  // main thread only
  int width_ = 0, height_ = 0, x_ = 0, y_ = 0;
  gulong theme_handlers_[2] = {0, 0};
};

}  // namespace sonvale::gtk
