/*
 * Runs a function in a forked child and brings its text and memory growth back through a pipe. The
 * child sends the growth as a decimal number, a newline and then the text; the parent collects
 * bytes until end of file or the deadline and splits them at the first newline.
 */
#include "child_run.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sonvale::testing {
namespace {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
std::uint64_t status_bytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // A line such as "VmRSS:    1234 kB" gives 1234 * 1024 = 1263616, as stoull skips the blanks
    // and stops at the unit. A field that is not found gives 0.
    if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1)) * 1024;
  }
  return 0;
}

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // One write may take only part of the text, so the loop continues from what was accepted.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

ChildOutcome run_in_child(const std::function<std::string()>& body, std::chrono::seconds time_limit) {
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(channel[0]);
    // Peak resident memory starts again from here.
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::uint64_t before = status_bytes("VmRSS");
    std::string text;
    try {
      text = body();
    } catch (const std::exception& error) {
      text = std::string("exception: ") + error.what();
    }
    const std::uint64_t peak = status_bytes("VmHWM");
    write_all(channel[1], std::to_string(peak > before ? peak - before : 0) + "\n" + text);
    ::_exit(0);
  }
  ::close(channel[1]);

  ChildOutcome outcome;
  std::string received;
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  for (;;) {
    // Worked out anew each round, so the limit covers the whole run and not each wait for data.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd wait{channel[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) == 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    char buffer[4096];
    const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
    // End of file comes only when no write end is open, which is why the parent closed its own
    // copy before this loop.
    if (n <= 0) {
      outcome.finished = true;
      break;
    }
    received.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  ::waitpid(pid, nullptr, 0);
  const std::size_t newline = received.find('\n');
  // A child that died before sending its first line also reaches end of file, but without a
  // newline, and is reported as not finished.
  if (outcome.finished && newline != std::string::npos) {
    outcome.peak_growth_bytes = std::stoull(received.substr(0, newline));
    outcome.text = received.substr(newline + 1);
  } else {
    outcome.finished = false;
  }
  return outcome;
}

}  // namespace sonvale::testing
