/*
 * Answers WebKit's requests for the program's two URI schemes. register_schemes ties the document
 * scheme to serve_document, which takes its bytes from the DocumentServer, and the file scheme to
 * serve_file, which streams files from disk, whole or by range. Each path through these two ends
 * in exactly one finish call, directly for streams or through finish_bytes for bodies in memory.
 * In serve_file the order matters: the address is resolved against the folders before the file is
 * opened, and the open descriptor is either closed there or handed to a stream.
 */
#include "schemes.hpp"

#include <fcntl.h>
#include <gio/gunixinputstream.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_range_stream.hpp"
#include "serving/byte_range.hpp"
#include "serving/file_scope.hpp"

namespace sonvale::gtk {
namespace {

// Holds the function rather than its result, so a folder added later counts without registering
// the scheme again.
struct FileScope {
  std::function<std::vector<std::filesystem::path>()> roots;
};

// The response takes its own reference to `stream`, so the caller still has to release the one it
// holds.
void finish(WebKitURISchemeRequest* request, guint status, const char* reason, GInputStream* stream, gint64 length,
            const std::string& content_type, const std::vector<std::pair<std::string, std::string>>& headers) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, status, reason);
  if (!content_type.empty()) webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The content type is repeated as a header: the page cannot see it otherwise.
  if (!content_type.empty()) soup_message_headers_append(soup_headers, "Content-Type", content_type.c_str());
  for (const auto& [name, value] : headers) soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, soup_headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void finish_bytes(WebKitURISchemeRequest* request, guint status, const char* reason, std::vector<unsigned char> body,
                  const std::string& content_type, const std::vector<std::pair<std::string, std::string>>& headers) {
  const gsize size = body.size();
  // g_bytes_new copies the body, so the vector may go away while WebKit is still reading.
  GBytes* bytes = g_bytes_new(body.data(), size);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  finish(request, status, reason, stream, static_cast<gint64>(size), content_type, headers);
  g_object_unref(stream);
}

void serve_document(WebKitURISchemeRequest* request, gpointer data) {
  const auto* document = static_cast<const DocumentServer*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto served = document->serve(path ? path : "");
  if (!served) {
    finish_bytes(request, 404, "Not Found", {}, "text/plain", {});
    return;
  }
  finish_bytes(request, 200, "OK", std::move(served->body), served->content_type, {});
}

void serve_file(WebKitURISchemeRequest* request, gpointer data) {
  const auto* scope = static_cast<const FileScope*>(data);
  // Sent with every answer, errors included: the page's origin differs from the file scheme's, and
  // without the allow header its scripts could not read even the status. The expose list lets them
  // read the range and length headers.
  const std::vector<std::pair<std::string, std::string>> cors = {
      {"Access-Control-Allow-Origin", kDocumentOrigin},
      {"Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, Content-Length"},
      {"Accept-Ranges", "bytes"},
  };
  const char* path = webkit_uri_scheme_request_get_path(request);
  // The address is sonvale-file://localhost/<percent-encoded absolute path>.
  const std::string encoded = path && *path == '/' ? std::string(path + 1) : std::string(path ? path : "");
  // Only one leading slash is cut and the rest goes on still encoded: "/%2Fsounds%2Frain.ogg"
  // becomes "%2Fsounds%2Frain.ogg". An address that does not resolve gets 403 before anything is
  // opened; the 404 below is for a resolved file that cannot be opened or examined.
  const auto file = resolve_in_scopes(scope->roots(), encoded);
  if (!file) {
    finish_bytes(request, 403, "Forbidden", {}, "text/plain", cors);
    return;
  }

  const int fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC);
  // fstat asks the open descriptor, not the path, so the size belongs to the file that will be
  // read even if the path is replaced meanwhile.
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    // No stream owns the descriptor yet, so it is closed by hand here and in the unsatisfiable
    // case.
    if (fd >= 0) ::close(fd);
    finish_bytes(request, 404, "Not Found", {}, "text/plain", cors);
    return;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  const std::string type = content_type_for(file->string());

  SoupMessageHeaders* request_headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* range_header = request_headers ? soup_message_headers_get_one(request_headers, "Range") : nullptr;
  const RangeAnswer range = interpret_range(range_header ? std::optional<std::string_view>(range_header) : std::nullopt, size);

  auto headers = cors;
  if (range.kind == RangeKind::Unsatisfiable) {
    ::close(fd);
    headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
    finish_bytes(request, 416, "Range Not Satisfiable", {}, type, headers);
    return;
  }
  // TRUE below makes the stream close the descriptor when it is done with it.
  if (range.kind == RangeKind::Whole) {
    // The whole file streams from disk; the web process reads it as it needs it.
    GInputStream* stream = g_unix_input_stream_new(fd, TRUE);
    headers.emplace_back("Content-Length", std::to_string(size));
    finish(request, 200, "OK", stream, static_cast<gint64>(size), type, headers);
    g_object_unref(stream);
    return;
  }
  // The range streams from disk too, read piece by piece as the web process asks for it.
  const std::uint64_t length = range.range.last - range.range.first + 1;
  // `last` is inclusive, hence the + 1: first 100 and last 199 of a 1000-byte file give length 100
  // and "bytes 100-199/1000". The stream owns `fd` from here on.
  GInputStream* stream = file_range_stream_new(fd, range.range.first, length);
  headers.emplace_back("Content-Range", "bytes " + std::to_string(range.range.first) + "-" +
                                            std::to_string(range.range.last) + "/" + std::to_string(size));
  headers.emplace_back("Content-Length", std::to_string(length));
  finish(request, 206, "Partial Content", stream, static_cast<gint64>(length), type, headers);
  g_object_unref(stream);
}

}  // namespace

bool is_document_uri(const char* uri) {
  if (!uri) return false;
  const std::string prefix = std::string(kDocumentOrigin) + "/";
  return std::strncmp(uri, prefix.c_str(), prefix.size()) == 0;
}

void register_schemes(WebKitWebContext* context, const DocumentServer& document,
                      std::function<std::vector<std::filesystem::path>()> scope_roots) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {kDocumentScheme, kFileScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  // The context keeps only this pointer and frees nothing, so `document` must outlive it.
  // serve_document casts it back to const.
  webkit_web_context_register_uri_scheme(context, kDocumentScheme, serve_document,
                                         const_cast<DocumentServer*>(&document), nullptr);
  // The context owns the FileScope and deletes it through the callback.
  webkit_web_context_register_uri_scheme(context, kFileScheme, serve_file, new FileScope{std::move(scope_roots)},
                                         [](gpointer data) { delete static_cast<FileScope*>(data); });
}

}  // namespace sonvale::gtk
