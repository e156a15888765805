/*
 * Hands the app setup to the platform's shell, whose result becomes the exit status.
 */
#include "app/app_setup.hpp"
#ifdef _WIN32
#include "win32_shell.hpp"

int main() { return sonvale::win32::run(sonvale::make_app_setup()); }
#else
#include "gtk_shell.hpp"

int main(int argc, char** argv) { return sonvale::gtk::run(sonvale::make_app_setup(), argc, argv); }
#endif
