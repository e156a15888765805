/*
 * Runs a Python HTTPS server as a child process and learns how to reach it through a pipe. The
 * constructor forks, then blocks until the child prints one line of JSON with its port and two
 * certificate authority files; url builds addresses from that port. The write end of the child's
 * standard input stays open for the object's lifetime, because closing it is what tells the server
 * to end.
 */
#include "https_test_server.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#ifndef SONVALE_TEST_SUPPORT_DIR
#error "SONVALE_TEST_SUPPORT_DIR must name the folder of the test server script"
#endif

namespace sonvale::testing {

HttpsTestServer::HttpsTestServer() {
  int to_child[2];
  int from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) throw std::runtime_error("pipe failed");
  const std::string script = std::string(SONVALE_TEST_SUPPORT_DIR) + "/https_test_server.py";
  // Built before the fork, so the child only passes ready pointers to execl.
  const std::string dir = dir_.path().string();

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  pid_ = pid;
  if (pid == 0) {
    ::dup2(to_child[0], STDIN_FILENO);
    ::dup2(from_child[1], STDOUT_FILENO);
    ::close(to_child[1]);
    ::close(from_child[0]);
    ::execl("/usr/bin/python3", "python3", script.c_str(), dir.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  stdin_fd_ = to_child[1];

  std::string line;
  char c = 0;
  while (::read(from_child[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  ::close(from_child[0]);
  // If exec fails, the child leaves with 127 and its pipe end closes, so the read loop ends with
  // an empty line.
  if (line.empty()) throw std::runtime_error("the HTTPS test server did not start");
  const auto ready = nlohmann::json::parse(line);
  port_ = ready.at("port").get<int>();
  ca_file_ = ready.at("ca_file").get<std::string>();
  other_ca_file_ = ready.at("other_ca_file").get<std::string>();
}

HttpsTestServer::~HttpsTestServer() {
  // Closing its input ends the server; the signal covers a handler still sleeping.
  if (stdin_fd_ >= 0) ::close(stdin_fd_);
  if (pid_ > 0) {
    ::kill(static_cast<pid_t>(pid_), SIGTERM);
    ::waitpid(static_cast<pid_t>(pid_), nullptr, 0);
  }
}

std::string HttpsTestServer::url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace sonvale::testing
