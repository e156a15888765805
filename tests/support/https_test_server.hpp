#pragma once
// A real HTTPS server on loopback (tests/support/https_test_server.py) with a
// certificate authority made for this run; see the script for its routes.
#include <filesystem>
#include <string>
#include <string_view>

#include "temp_dir.hpp"

namespace sonvale::testing {

class HttpsTestServer {
 public:
  HttpsTestServer();   // returns once the server listens
  ~HttpsTestServer();  // stops it
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  /// "https://127.0.0.1:<port>" (Windows: "https://localhost:<port>") followed by `path`.
  std::string url(std::string_view path) const;
  /// The authority that signed the server's certificate.
  const std::string& ca_file() const { return ca_file_; }
  /// An authority that did not.
  const std::string& other_ca_file() const { return other_ca_file_; }
  /// Makes `name` available under the file routes.
  void put_file(const std::string& name, std::string_view bytes) const;
  void put_file_from(const std::string& name, const std::filesystem::path& source) const;

 private:
  TempDir dir_;
  std::filesystem::path files_dir_ = dir_.path() / "files";
  long pid_ = -1;
  int stdin_fd_ = -1;
  int port_ = 0;
  std::string ca_file_;
  std::string other_ca_file_;
};

}  // namespace sonvale::testing
