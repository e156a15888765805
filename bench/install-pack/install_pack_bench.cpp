// Installs the sound pack from a URL into a data directory, as the command does, and
// prints the wall time and the process's peak resident memory.
//
//   install_pack_bench URL CA_FILE DATA_DIR
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <variant>

#include "fake_shell.hpp"
#include "sounds/sound_pack_installer.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s URL CA_FILE DATA_DIR\n", argv[0]);
    return 2;
  }
  // A window "main" exists, so progress reports are made and emitted as in the program.
  sonvale::testing::FakeShell shell(argv[3]);
  const auto started = std::chrono::steady_clock::now();
  // The report with "done" marks the end of the download; unpacking follows it. This
  // sink takes the place of the shell's record of page events, which would only grow.
  auto downloaded = started;
  shell.events().set_page_sink([&downloaded](const std::string&, const std::string& payload) {
    if (payload.find("\"done\":true") != std::string::npos) downloaded = std::chrono::steady_clock::now();
  });
  const sonvale::CommandResult result = sonvale::install_sound_pack(shell, {argv[1], argv[2], std::chrono::seconds(60)});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (const auto* failure = std::get_if<sonvale::CommandFailure>(&result)) {
    std::fprintf(stderr, "install failed: %s\n", failure->text.c_str());
    return 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("seconds %.3f peak_kib %ld download_seconds %.3f\n", seconds, usage.ru_maxrss,
              std::chrono::duration<double>(downloaded - started).count());
  return 0;
}
