#pragma once
#include "app/app_setup.hpp"

namespace sonvale::win32 {

/// Runs the program on Win32 and WebView2: checks that the web engine is there (else
/// shows why not and returns at once), hands a later start over to the running program,
/// builds the shell from `setup`, opens the main window, runs the start-up step and the
/// event loop, writes every open store on the way out and returns the exit code.
int run(AppSetup setup);

}  // namespace sonvale::win32
