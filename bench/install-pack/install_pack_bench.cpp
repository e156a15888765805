// Installs the sound pack from a URL into a data directory, as the command does, and
// prints the wall time and the process's peak resident memory.
//
//   install_pack_bench URL CA_FILE DATA_DIR
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <variant>

#include "event_bus.hpp"
#include "shell.hpp"
#include "sound_pack_installer.hpp"

namespace {

class BenchWindow : public sonvale::Window {
 public:
  std::optional<bool> is_visible() const override { return true; }
  std::optional<bool> is_minimised() const override { return false; }
  void show() override {}
  void hide() override {}
  void unminimise() override {}
  void focus() override {}
};

// A window "main" exists, so progress reports are made and emitted as in the program.
class BenchShell : public sonvale::Shell {
 public:
  explicit BenchShell(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}
  sonvale::Window* window(std::string_view label) override { return label == "main" ? &window_ : nullptr; }
  sonvale::EventBus& events() override { return events_; }
  std::optional<std::filesystem::path> app_data_dir() const override { return data_dir_; }
  void exit(int) override {}
  void run_on_main(std::function<void()> task) override { task(); }

 private:
  std::filesystem::path data_dir_;
  BenchWindow window_;
  sonvale::EventBus events_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s URL CA_FILE DATA_DIR\n", argv[0]);
    return 2;
  }
  BenchShell shell(argv[3]);
  const auto started = std::chrono::steady_clock::now();
  // The report with "done" marks the end of the download; unpacking follows it.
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
