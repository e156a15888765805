// The pack download on Windows, through WinHTTP, the system's HTTP client. Redirects are
// followed here rather than by WinHTTP, so that each one is held to https before it is
// taken, as libcurl's callbacks do elsewhere.
#include <winsock2.h>
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <new>
#include <optional>

#include "files/file_system.hpp"
#include "sounds/pack_download.hpp"
#include "sounds/pack_download_rules.hpp"
#include "sounds/winhttp_certificates.hpp"

namespace sonvale {

namespace {

struct HandleCloser {
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

std::wstring wide(std::string_view text) { return files::path_from_utf8(text).native(); }
std::string utf8(std::wstring_view text) { return files::path_to_utf8(std::filesystem::path(text)); }

// WinHTTP's own message for its error codes, the system's for the others.
std::string client_error_text(DWORD code) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                          FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&message),
                                      0, nullptr);
  std::wstring text = length > 0 ? std::wstring(message, length) : L"";
  if (message != nullptr) LocalFree(message);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
    text.pop_back();
  if (text.empty()) text = L"WinHTTP error";
  return utf8(text) + " (error " + std::to_string(code) + ")";
}

// Which of the failures the user is told apart a WinHTTP error stands for. WinHTTP does
// not tell a refused connection from one that found no way to the server.
DownloadFailure failure_kind(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return DownloadFailure::unreachable;
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT:
      return DownloadFailure::stalled;
    case ERROR_WINHTTP_CONNECTION_ERROR:
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return DownloadFailure::cut;
    case ERROR_WINHTTP_OPERATION_CANCELLED:
      return DownloadFailure::cancelled;
    default:
      return DownloadFailure::other;
  }
}

bool is_certificate_failure(DWORD code) {
  return code == ERROR_WINHTTP_SECURE_FAILURE || code == ERROR_WINHTTP_SECURE_CHANNEL_ERROR ||
         code == ERROR_WINHTTP_SECURE_INVALID_CA || code == ERROR_WINHTTP_SECURE_CERT_CN_INVALID ||
         code == ERROR_WINHTTP_SECURE_CERT_DATE_INVALID || code == ERROR_WINHTTP_SECURE_INVALID_CERT;
}

struct Address {
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring path;  // with the query
  bool https = false;
};

std::optional<Address> parse_address(const std::string& url) {
  const std::wstring text = wide(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
  if (!WinHttpCrackUrl(text.c_str(), static_cast<DWORD>(text.size()), 0, &parts)) return std::nullopt;
  Address address;
  address.https = parts.nScheme == INTERNET_SCHEME_HTTPS;
  address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  address.port = parts.nPort;
  address.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  address.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (address.path.empty()) address.path = L"/";
  if (address.host.empty()) return std::nullopt;
  return address;
}

// The address a Location leads to from `base`, an https address: absolute, or relative
// to the scheme, the host or the folder of `base`.
std::string resolve_location(const std::string& base, std::string location) {
  while (!location.empty() && (location.front() == ' ' || location.front() == '\t')) location.erase(0, 1);
  const std::size_t colon = location.find(':');
  if (colon != std::string::npos && location.find_first_of("/?#") > colon) return location;  // has a scheme
  if (location.rfind("//", 0) == 0) return "https:" + location;
  const std::size_t authority_end = base.find_first_of("/?#", base.find("//") + 2);
  const std::string origin = base.substr(0, authority_end);
  if (!location.empty() && location.front() == '/') return origin + location;
  std::string path = authority_end == std::string::npos ? "/" : base.substr(authority_end);
  path = path.substr(0, path.find_first_of("?#"));
  return origin + path.substr(0, path.rfind('/') + 1) + location;
}

std::optional<std::wstring> header(HINTERNET request, DWORD which) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                           WINHTTP_NO_HEADER_INDEX))
    return std::nullopt;
  value.resize(size / sizeof(wchar_t));
  return value;
}

class Download {
 public:
  Download(const PackRequest& request, const ProgressSink& report) : request_(request), report_(report) {}

  PackBuffer run() {
    // The proxy the user set for the system or the browser, found as Windows 8.1 and
    // later find it (with failover and per-network settings). Before 8.1 that access
    // type is refused: then the machine-wide WinHTTP setting is taken, as it was there.
    session_.reset(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session_)
      session_.reset(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session_) fail(DownloadFailure::other, "builder error", client_error_text(GetLastError()));
    // A stalled connection fails once no byte came for the stall limit.
    const int stall_ms = static_cast<int>(request_.stall_limit.count() * 1000);
    WinHttpSetTimeouts(session_.get(), 0, 60'000, 30'000, stall_ms);
    if (!request_.ca_file.empty()) {
      try {
        authorities_.emplace(request_.ca_file);
      } catch (const std::exception& error) {
        fail(DownloadFailure::other, "builder error", error.what());
      }
    }

    std::string url = request_.url;
    for (long redirects = 0;; ++redirects) {
      stop_if_cancelled();
      const std::optional<Address> address = parse_address(url);
      if (!address || !address->https) {
        fail(DownloadFailure::other, redirects > 0 ? "error following redirect" : "builder error",
             "only https addresses are fetched");
      }
      Handle connection(WinHttpConnect(session_.get(), address->host.c_str(), address->port, 0));
      if (!connection) fail_with(GetLastError(), "error sending request");
      Handle request = send(connection.get(), *address);
      const DWORD code = status_of(request.get());
      // A redirect is taken only to https, and at most ten times.
      const std::optional<std::wstring> location = header(request.get(), WINHTTP_QUERY_LOCATION);
      if (code >= 300 && code < 400 && location && !location->empty()) {
        const std::string target = utf8(*location);
        if (!location_keeps_https(target)) throw DownloadError(status_failure_text(code));
        if (redirects == kMaxPackRedirects) {
          fail(DownloadFailure::other, "error following redirect",
               "more than " + std::to_string(kMaxPackRedirects) + " redirects");
        }
        url = resolve_location(url, target);
        continue;
      }
      if (code < 200 || code > 299) throw DownloadError(status_failure_text(code));
      return receive_body(request.get());
    }
  }

 private:
  [[noreturn]] void fail(DownloadFailure kind, std::string_view phrase, const std::string& detail) const {
    throw DownloadError(kind, std::string(phrase) + " for url (" + request_.url + "): " + detail);
  }

  [[noreturn]] void fail_with(DWORD error, std::string_view phrase) const {
    if (is_certificate_failure(error))
      fail(DownloadFailure::certificate, phrase, "SSL certificate problem: " + client_error_text(error));
    fail(failure_kind(error), phrase, client_error_text(error));
  }

  // The user's stop is looked at between the client's calls: a call waiting for bytes
  // that do not come ends only at the stall limit.
  void stop_if_cancelled() const {
    if (request_.cancelled && request_.cancelled()) fail(DownloadFailure::cancelled, "request or response body error", "cancelled");
  }

  // Sends the GET and reads the response head. The only header beyond the protocol's
  // own is "Accept: */*": no User-Agent, no Accept-Encoding.
  Handle send(HINTERNET connection, const Address& address) {
    const wchar_t* accept[] = {L"*/*", nullptr};
    Handle request(WinHttpOpenRequest(connection, L"GET", address.path.c_str(), nullptr, WINHTTP_NO_REFERER, accept,
                                      WINHTTP_FLAG_SECURE));
    if (!request) fail_with(GetLastError(), "error sending request");
    DWORD disabled = WINHTTP_DISABLE_REDIRECTS;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled);
    if (authorities_) {
      // Only the unknown authority is let through WinHTTP's checks: the chain is checked
      // against the pinned authorities below, before anything of the body is read.
      DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
      WinHttpSetOption(request.get(), WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
    }
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr)) {
      fail_with(GetLastError(), "error sending request");
    }
    if (authorities_) {
      PCCERT_CONTEXT certificate = nullptr;
      DWORD size = sizeof certificate;
      if (!WinHttpQueryOption(request.get(), WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate, &size))
        fail(DownloadFailure::certificate, "error sending request", "SSL certificate problem: no server certificate");
      const std::optional<std::string> problem = authorities_->problem_with(certificate);
      CertFreeCertificateContext(certificate);
      if (problem) fail(DownloadFailure::certificate, "error sending request", "SSL certificate problem: " + *problem);
    }
    return request;
  }

  DWORD status_of(HINTERNET request) {
    DWORD code = 0;
    DWORD size = sizeof code;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX))
      fail_with(GetLastError(), "error sending request");
    return code;
  }

  // The final response's body: its announced length is held to the limit before a byte
  // is read, and so is every chunk as it arrives.
  PackBuffer receive_body(HINTERNET request) {
    std::optional<std::uint64_t> total;
    const std::optional<std::wstring> encoding = header(request, WINHTTP_QUERY_TRANSFER_ENCODING);
    if (const std::optional<std::wstring> length = header(request, WINHTTP_QUERY_CONTENT_LENGTH);
        length && !encoding) {
      const std::string digits = utf8(*length);
      std::uint64_t value = 0;
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      if (error == std::errc::result_out_of_range) throw DownloadError(too_large_text(request_.max_size));
      if (error == std::errc() && end == digits.data() + digits.size()) total = value;
    }
    PackBuffer body;
    if (total) {
      if (*total > request_.max_size) throw DownloadError(too_large_text(request_.max_size));
      // Room for the whole archive up front; should the memory not be there the buffer
      // grows as bytes arrive instead.
      body.reserve(static_cast<std::size_t>(*total));
    }
    ProgressMeter meter(total, ProgressMeter::Clock::now());
    std::array<std::byte, 64 * 1024> chunk;
    for (;;) {
      stop_if_cancelled();
      // Waiting for what has arrived, not for a full buffer, lets each piece be counted
      // (and reported) as it comes.
      DWORD available = 0;
      DWORD read = 0;
      if (!WinHttpQueryDataAvailable(request, &available) ||
          (available > 0 && !WinHttpReadData(request, chunk.data(),
                                             std::min(available, static_cast<DWORD>(chunk.size())), &read))) {
        const DWORD error = GetLastError();
        // Wine reports the socket's own timeout.
        if (error == ERROR_WINHTTP_TIMEOUT || error == WSAETIMEDOUT) {
          fail(DownloadFailure::stalled, "request or response body error",
               "Operation too slow: nothing received for " + std::to_string(request_.stall_limit.count()) + " s");
        }
        fail_with(error, "request or response body error");
      }
      if (read == 0) break;
      if (read > request_.max_size - meter.downloaded()) throw DownloadError(too_large_text(request_.max_size));
      try {
        body.append(chunk.data(), read);
      } catch (const std::bad_alloc&) {
        fail(DownloadFailure::other, "request or response body error", "out of memory");
      }
      if (auto progress = meter.add_chunk(read, ProgressMeter::Clock::now())) deliver(*progress);
    }
    if (total && meter.downloaded() != *total) {
      fail(DownloadFailure::cut, "request or response body error",
           "transfer closed with " + std::to_string(*total - meter.downloaded()) + " bytes remaining to read");
    }
    deliver(meter.finish());
    return body;
  }

  void deliver(const DownloadProgress& progress) const {
    // The download does not depend on anyone hearing about it.
    try {
      report_(progress);
    } catch (...) {
    }
  }

  const PackRequest& request_;
  const ProgressSink& report_;
  Handle session_;
  std::optional<PinnedAuthorities> authorities_;
};

}  // namespace

PackBuffer download_pack(const PackRequest& request, const ProgressSink& report) {
  return Download(request, report).run();
}

}  // namespace sonvale
