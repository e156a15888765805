#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "serving/embedded_file.hpp"

namespace sonvale {

struct ServedDocument {
  std::string path;          // the table entry that answered
  std::string content_type;  // from the file's extension
  std::vector<unsigned char> body;
};

/// Serves the interface document from the embedded, Brotli-compressed table.
/// Files are decompressed on each request; the table is small and nothing is cached.
class DocumentServer {
 public:
  using DebugLog = std::function<void(const std::string&)>;

  DocumentServer(std::span<const EmbeddedFile> table, DebugLog debug);

  /// Answers a request path such as "/", "/index.html" or "/assets/x.js". Paths that
  /// match nothing fall back to "index.html"; none only when the table lacks even that
  /// or an entry cannot be decompressed.
  std::optional<ServedDocument> serve(std::string_view request_path) const;

 private:
  const EmbeddedFile* find(std::string_view path) const;
  std::span<const EmbeddedFile> table_;
  DebugLog debug_;
};

/// The content type that belongs to a file name's extension.
std::string content_type_for(std::string_view path);

/// Decompresses a complete Brotli stream; none when it is damaged.
std::optional<std::vector<unsigned char>> brotli_decompress(std::span<const unsigned char> compressed);

}  // namespace sonvale
