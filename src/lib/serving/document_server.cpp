/*
 * Answers request paths from a table of compressed files held in memory. `serve` normalises the
 * path, looks it up, tries fallbacks when it is absent, then decompresses the entry and derives
 * the content type from the entry's own path, not from the requested one. Nothing changes after
 * construction, so each request stands alone.
 */
#include "serving/document_server.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

#include "serving/percent_decode.hpp"

namespace sonvale {

// Only the span is kept, so the table and the bytes it points to must outlive the server.
DocumentServer::DocumentServer(std::span<const EmbeddedFile> table, DebugLog debug)
    : table_(table), debug_(std::move(debug)) {}

const EmbeddedFile* DocumentServer::find(std::string_view path) const {
  for (const EmbeddedFile& file : table_)
    if (file.path == path) return &file;
  return nullptr;
}

std::optional<ServedDocument> DocumentServer::serve(std::string_view request_path) const {
  std::string_view raw = request_path;
  // Dropped before decoding, so "/docs/" is looked up as "docs", while a slash written as "%2F" at
  // the end stays.
  if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
  std::string path = to_valid_utf8(percent_decode_bytes(raw));
  if (path.empty())
    path = "index.html";
  else if (path.front() == '/')
    path.erase(0, 1);
  // Needed again because removing the leading slash can leave nothing: "//" becomes "/" above and
  // then "".
  if (path.empty()) path = "index.html";

  const EmbeddedFile* file = find(path);
  if (!file) {
    // "settings" tries "settings.html", then "settings/index.html", then "index.html"; the first
    // one in the table answers.
    for (const std::string& candidate : {path + ".html", path + "/index.html", std::string("index.html")}) {
      if ((file = find(candidate))) {
        if (debug_) debug_("asset not found: " + path + ", falling back to " + candidate);
        break;
      }
    }
  }
  if (!file) return std::nullopt;
  auto body = brotli_decompress(file->compressed);
  if (!body) return std::nullopt;
  return ServedDocument{std::string(file->path), content_type_for(file->path), std::move(*body)};
}

std::string content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/vnd.microsoft.icon"},
      {".jpg", "image/jpeg"},
      {".webp", "image/webp"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
      {".txt", "text/plain"},
  }};
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // The dot must come after the last slash, so "assets.v2/logo" has no extension.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string ext(path.substr(dot));
    // Taking unsigned char matters: `tolower` is undefined for negative values other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [suffix, type] : kTypes)
      if (ext == suffix) return std::string(type);
  }
  return "application/octet-stream";
}

std::optional<std::vector<unsigned char>> brotli_decompress(std::span<const unsigned char> compressed) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::vector<unsigned char> out;
  std::array<unsigned char, 64 * 1024> chunk{};
  const uint8_t* next_in = compressed.data();
  size_t avail_in = compressed.size();
  BrotliDecoderResult result;
  do {
    uint8_t* next_out = chunk.data();
    size_t avail_out = chunk.size();
    result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // The decoder moved `next_out` past what it wrote, so exactly that part of the chunk is
    // appended.
    out.insert(out.end(), chunk.data(), next_out);
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  // Freed before the result is checked, so success and failure both release it. A truncated stream
  // ends the loop asking for more input, which counts as failure.
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

}  // namespace sonvale
