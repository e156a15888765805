/*
 * Runs a program in a forked child with its output sent to /dev/null, and waits for it to end. A
 * folder the child cannot enter, or a program it cannot start, shows as exit status 127.
 */
#include "run_process.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sonvale::testing {

bool can_run_build_tools() { return true; }

int run_process(const std::vector<std::string>& argv, const std::filesystem::path& working_dir) {
  // The pointers borrow from argv, which must hold at least the program's name; execvp needs the
  // closing null pointer.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, STDOUT_FILENO);
    ::dup2(null_fd, STDERR_FILENO);
    if (::chdir(working_dir.c_str()) != 0) ::_exit(127);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace sonvale::testing
