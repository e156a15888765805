// Putting files where the HTTPS test server serves them from.
#include <fstream>
#include <stdexcept>

#include "https_test_server.hpp"

namespace sonvale::testing {

// Binary mode keeps the bytes as given, and an existing file of that name is truncated.
void HttpsTestServer::put_file(const std::string& name, std::string_view bytes) const {
  std::ofstream out(files_dir_ / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Also catches a file that could not be opened, since writing to a failed stream leaves it
  // failed.
  if (!out) throw std::runtime_error("cannot write " + name);
}

void HttpsTestServer::put_file_from(const std::string& name, const std::filesystem::path& source) const {
  std::filesystem::copy_file(source, files_dir_ / name, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace sonvale::testing
