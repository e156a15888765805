#pragma once
// The answers to the engine's requests for the app's own schemes: the embedded document
// on "sonvale://localhost", and on "sonvale-file://localhost" files of the data
// directory and of the shipped sound library only, with byte ranges and the same
// refusals as on Linux.
#include <objidl.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "serving/document_server.hpp"

namespace sonvale::win32 {

inline constexpr const char* kDocumentOrigin = "sonvale://localhost";
inline constexpr const char* kFileOrigin = "sonvale-file://localhost";
inline constexpr const char* kDocumentEntry = "sonvale://localhost/index.html";

/// Whether a URI belongs to the app's own document.
bool is_document_uri(std::string_view uri);

struct ResourceAnswer {
  int status = 200;
  std::string reason;
  std::vector<std::pair<std::string, std::string>> headers;
  IStream* body = nullptr;  // one reference, the answer's own

  ResourceAnswer() = default;
  ResourceAnswer(ResourceAnswer&& other) noexcept;
  ResourceAnswer& operator=(ResourceAnswer&&) = delete;
  ~ResourceAnswer();

  /// The headers as the engine takes them: "Name: value" lines joined by CRLF.
  std::string header_block() const;
};

class ResourceServer {
 public:
  /// `scope_roots` names the folders whose files are served, at the time of each request.
  ResourceServer(const DocumentServer& document, std::function<std::vector<std::filesystem::path>()> scope_roots);

  /// The answer to a request for `uri` with the given Range header; none for a URI of
  /// neither scheme (the engine then goes on as usual).
  std::optional<ResourceAnswer> answer(std::string_view uri, std::optional<std::string_view> range) const;

 private:
  ResourceAnswer serve_document(std::string_view path) const;
  ResourceAnswer serve_file(std::string_view encoded_path, std::optional<std::string_view> range) const;

  const DocumentServer& document_;
  std::function<std::vector<std::filesystem::path>()> scope_roots_;
};

}  // namespace sonvale::win32
