// The HTTPS test server, as a Windows test program under Wine meets it: Wine starts no
// program of the build machine with a handle to wait on or pipes to talk through, so
// ctest starts the server before the tests (tests/sounds/CMakeLists.txt) and names the
// file with its ready line in SONVALE_TEST_HTTPS_SERVER.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "https_test_server.hpp"

namespace sonvale::testing {

HttpsTestServer::HttpsTestServer() {
  const char* ready_file = std::getenv("SONVALE_TEST_HTTPS_SERVER");
  if (ready_file == nullptr) throw std::runtime_error("SONVALE_TEST_HTTPS_SERVER names no running test server");
  std::ifstream in(ready_file);
  std::string line;
  std::getline(in, line);
  if (line.empty()) throw std::runtime_error("the HTTPS test server did not start");
  const auto ready = nlohmann::json::parse(line);
  port_ = ready.at("port").get<int>();
  ca_file_ = ready.at("ca_file").get<std::string>();
  other_ca_file_ = ready.at("other_ca_file").get<std::string>();
  files_dir_ = ready.at("files_dir").get<std::string>();
}

// ctest stops the server after the last test.
HttpsTestServer::~HttpsTestServer() = default;

// WinHTTP under Wine checks the name in the certificate, which does not match the
// address 127.0.0.1, but the certificate also names localhost.
std::string HttpsTestServer::url(std::string_view path) const {
  return "https://localhost:" + std::to_string(port_) + std::string(path);
}

}  // namespace sonvale::testing
