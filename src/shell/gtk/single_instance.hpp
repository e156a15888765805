#pragma once
// One running program per user session, through GtkApplication's uniqueness on the
// session bus: a later start hands what it was asked for to the running program and
// exits with code 0.
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "shell.hpp"

namespace sonvale::gtk {

struct InstanceHandlers {
  /// Builds the program in the first instance, once the application is registered.
  std::function<void(GtkApplication*)> on_first_start;
  /// A later start (ShowWindow) or a desktop action, in the first instance.
  std::function<void(AppRequest)> on_request;
};

/// Runs the application `app_id` until it quits and returns its exit code; in a later
/// start, returns once the first instance has been told. Options: "--show-window" and
/// "--play-pause" (the desktop entry's actions); without a running instance both start
/// the program as usual. Without a session bus every start is a program of its own (the
/// data folder's lock then keeps a second one out, see app/data_dir_claim.hpp).
int run_single_instance(const std::string& app_id, int argc, char** argv, InstanceHandlers handlers);

}  // namespace sonvale::gtk
