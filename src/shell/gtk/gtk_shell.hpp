#pragma once
#include "app/app_setup.hpp"

namespace sonvale::gtk {

/// Runs the program on GTK 3 and WebKitGTK: builds the shell from `setup`, opens the
/// main window, runs the start-up step and the event loop, writes every open store on
/// the way out and returns the exit code.
int run(AppSetup setup, int argc, char** argv);

}  // namespace sonvale::gtk
