#include "app/app_setup.hpp"
#include "texts/host_texts.hpp"
#ifdef _WIN32
#include "win32_shell.hpp"

// The program speaks the system's language until its page says which it speaks: the help,
// the window's title and the dialogs that come before any page follow the system.
int main() {
  sonvale::use_system_language();
  return sonvale::win32::run(sonvale::make_app_setup());
}
#else
#include "gtk_shell.hpp"

int main(int argc, char** argv) {
  sonvale::use_system_language();
  return sonvale::gtk::run(sonvale::make_app_setup(), argc, argv);
}
#endif
