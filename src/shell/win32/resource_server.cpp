/*
 * Answers requests by origin: document URIs come from memory, file URIs from disk within the
 * allowed folders, and other URIs get no answer. Each answer carries status, headers and one
 * stream reference, released with it. A file request passes through scope check, opening, size and
 * range in that order, and each step can end it with a refusal.
 */
#include "resource_server.hpp"

#include <windows.h>
#include <shlwapi.h>

#include "file_range_stream.hpp"
#include "serving/byte_range.hpp"
#include "serving/file_scope.hpp"
#include "wide_text.hpp"

namespace sonvale::win32 {
namespace {

// The path of a URI under `origin`, without its query and fragment; none when the URI
// is not under it.
std::optional<std::string_view> path_under(std::string_view uri, std::string_view origin) {
  if (uri.size() <= origin.size() || uri.substr(0, origin.size()) != origin || uri[origin.size()] != '/')
    return std::nullopt;
  std::string_view path = uri.substr(origin.size());
  // The result keeps its leading slash and points into the caller's text, so it must not outlive
  // `uri`.
  return path.substr(0, path.find_first_of("?#"));
}

IStream* memory_stream(const std::vector<unsigned char>& bytes) {
  // The stream holds its own copy of the bytes, so the vector may go away afterwards.
  return SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
}

ResourceAnswer plain(int status, const char* reason, std::vector<std::pair<std::string, std::string>> headers) {
  ResourceAnswer answer;
  answer.status = status;
  answer.reason = reason;
  answer.headers = std::move(headers);
  answer.headers.emplace_back("Content-Type", "text/plain");
  answer.body = memory_stream({});
  return answer;
}

}  // namespace

bool is_document_uri(std::string_view uri) { return path_under(uri, kDocumentOrigin).has_value(); }

ResourceAnswer::ResourceAnswer(ResourceAnswer&& other) noexcept
    : status(other.status), reason(std::move(other.reason)), headers(std::move(other.headers)), body(other.body) {
  // Only one answer may release the stream; the emptied one skips it in its destructor.
  other.body = nullptr;
}

ResourceAnswer::~ResourceAnswer() {
  if (body) body->Release();
}

std::string ResourceAnswer::header_block() const {
  std::string block;
  for (const auto& [name, value] : headers) {
    // CRLF goes between headers only: no trailing break, and no headers give an empty block.
    if (!block.empty()) block += "\r\n";
    block += name + ": " + value;
  }
  return block;
}

ResourceServer::ResourceServer(const DocumentServer& document,
                               std::function<std::vector<std::filesystem::path>()> scope_roots)
    : document_(document), scope_roots_(std::move(scope_roots)) {}

std::optional<ResourceAnswer> ResourceServer::answer(std::string_view uri,
                                                     std::optional<std::string_view> range) const {
  // The range is used for files only; the document is always sent whole. A matched path starts
  // with a slash, so `substr(1)` below stays in bounds, and "/C%3A/a.ogg" becomes "C%3A/a.ogg".
  if (auto path = path_under(uri, kDocumentOrigin)) return serve_document(*path);
  // The address is sonvale-file://localhost/<percent-encoded absolute path>.
  if (auto path = path_under(uri, kFileOrigin)) return serve_file(path->substr(1), range);
  return std::nullopt;
}

ResourceAnswer ResourceServer::serve_document(std::string_view path) const {
  auto served = document_.serve(path);
  if (!served) return plain(404, "Not Found", {});
  ResourceAnswer answer;
  answer.reason = "OK";
  answer.headers = {{"Content-Type", served->content_type},
                    {"Content-Length", std::to_string(served->body.size())}};
  answer.body = memory_stream(served->body);
  return answer;
}

// These first headers go on refusals as well, so the page's origin can read their status too.
ResourceAnswer ResourceServer::serve_file(std::string_view encoded_path, std::optional<std::string_view> range) const {
  std::vector<std::pair<std::string, std::string>> headers = {
      {"Access-Control-Allow-Origin", kDocumentOrigin},
      {"Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, Content-Length"},
      {"Accept-Ranges", "bytes"},
  };
  // A path that does not resolve within the folders is refused before the file is opened here.
  const auto file = resolve_in_scopes(scope_roots_(), encoded_path);
  if (!file) return plain(403, "Forbidden", std::move(headers));

  // Full sharing lets other handles write, rename or delete the file while it is being served.
  HANDLE handle = CreateFileW(file->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  LARGE_INTEGER file_size{};
  // A file that cannot be opened and one whose size cannot be read both end as 404; only the
  // latter has a handle to close.
  if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &file_size)) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    return plain(404, "Not Found", std::move(headers));
  }
  const auto size = static_cast<std::uint64_t>(file_size.QuadPart);
  const RangeAnswer wanted = interpret_range(range, size);
  if (wanted.kind == RangeKind::Unsatisfiable) {
    CloseHandle(handle);
    headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
    return plain(416, "Range Not Satisfiable", std::move(headers));
  }

  ResourceAnswer answer;
  headers.emplace_back("Content-Type", content_type_for(narrow(file->filename().wstring())));
  std::uint64_t first = 0, length = size;
  if (wanted.kind == RangeKind::Partial) {
    first = wanted.range.first;
    // `last` is inclusive, hence the added one: bytes 100 to 199 of 1000 give a length of 100 and
    // "bytes 100-199/1000".
    length = wanted.range.last - wanted.range.first + 1;
    answer.status = 206;
    answer.reason = "Partial Content";
    headers.emplace_back("Content-Range", "bytes " + std::to_string(wanted.range.first) + "-" +
                                              std::to_string(wanted.range.last) + "/" + std::to_string(size));
  } else {
    answer.reason = "OK";
  }
  // Counts the bytes sent, which for a partial answer is the part's length and not the file's.
  headers.emplace_back("Content-Length", std::to_string(length));
  answer.headers = std::move(headers);
  // The file streams from disk as the engine reads it.
  answer.body = file_range_stream_new(handle, first, length);
  return answer;
}

}  // namespace sonvale::win32
