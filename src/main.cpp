#include "app/app_setup.hpp"
#include "gtk_shell.hpp"

int main(int argc, char** argv) { return sonvale::gtk::run(sonvale::make_app_setup(), argc, argv); }
