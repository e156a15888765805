// The pack download on Windows, through WinHTTP, the system's HTTP client, in its
// asynchronous mode, so that a stop and the stall limit take effect while WinHTTP waits
// for bytes, and a stall is reported as it lasts. Redirects are followed here rather than
// by WinHTTP, so that each one is held to https before it is taken, as libcurl's callbacks
// do elsewhere.
#include <winsock2.h>
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

#include "files/file_system.hpp"
#include "sounds/pack_download.hpp"
#include "sounds/pack_download_rules.hpp"
#include "sounds/winhttp_certificates.hpp"
#include "sounds/winhttp_session.hpp"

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

constexpr std::chrono::milliseconds kPollInterval{100};
constexpr DWORD kChunkSize = 64 * 1024;

// What WinHTTP told of one request's latest call, shared between its status callback
// (on WinHTTP's threads) and the download's thread. The request handle owns a reference
// until WinHTTP's last callback for it, so the download can give a request up (closing its
// handle) and return at once while WinHTTP still tears the request down.
struct Exchange {
  std::mutex mutex;
  std::condition_variable changed;
  bool completed = false;
  DWORD value = 0;  // bytes available or read
  DWORD error = 0;  // nonzero when the call failed
  std::array<std::byte, kChunkSize> chunk;  // WinHTTP writes a read's bytes here

  void complete(DWORD value_now, DWORD error_now) {
    {
      std::lock_guard lock(mutex);
      completed = true;
      value = value_now;
      error = error_now;
    }
    changed.notify_all();
  }
};

void CALLBACK on_status(HINTERNET, DWORD_PTR context, DWORD status, void* information, DWORD length) {
  if (context == 0) return;
  auto* owner = reinterpret_cast<std::shared_ptr<Exchange>*>(context);
  Exchange& exchange = **owner;
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      exchange.complete(0, 0);
      break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      exchange.complete(*static_cast<const DWORD*>(information), 0);
      break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      exchange.complete(length, 0);
      break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
      const DWORD error = static_cast<const WINHTTP_ASYNC_RESULT*>(information)->dwError;
      exchange.complete(0, error != 0 ? error : ERROR_WINHTTP_INTERNAL_ERROR);
      break;
    }
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
      delete owner;  // the last callback of the request
      break;
    default:
      break;
  }
}

// One request of the redirect chain, with its connection and the exchange its callbacks fill.
struct Request {
  Handle connection;
  Handle handle;  // closed before its connection
  std::shared_ptr<Exchange> exchange = std::make_shared<Exchange>();
};

class Download {
 public:
  Download(const PackRequest& request, const ProgressSink& report) : request_(request), report_(report) {}

  PackBuffer run() {
    // Through the proxy the user set for the system or the browser.
    session_.reset(open_proxied_session(WINHTTP_FLAG_ASYNC));
    if (!session_) fail(DownloadFailure::other, "builder error", client_error_text(GetLastError()));
    if (WinHttpSetStatusCallback(session_.get(), on_status,
                                 WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                                 0) == WINHTTP_INVALID_STATUS_CALLBACK) {
      fail(DownloadFailure::other, "builder error", client_error_text(GetLastError()));
    }
    // The stall limit is kept here, once the request is sent; WinHTTP's own wait for
    // bytes is longer, so that it only backs this one up.
    const int stall_ms = static_cast<int>(request_.stall_limit.count() * 1000);
    WinHttpSetTimeouts(session_.get(), 0, 60'000, 30'000, stall_ms + 10'000);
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
      send(*address);
      const DWORD code = status_of(request_now());
      // A redirect is taken only to https, and at most ten times.
      const std::optional<std::wstring> location = header(request_now(), WINHTTP_QUERY_LOCATION);
      if (code >= 300 && code < 400 && location && !location->empty()) {
        const std::string target = utf8(*location);
        if (!location_keeps_https(target)) throw DownloadError(status_failure_text(code));
        if (redirects == kMaxPackRedirects) {
          fail(DownloadFailure::other, "error following redirect",
               "more than " + std::to_string(kMaxPackRedirects) + " redirects");
        }
        url = resolve_location(url, target);
        current_.reset();
        continue;
      }
      if (code < 200 || code > 299) throw DownloadError(status_failure_text(code));
      return receive_body();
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

  std::string_view phrase() const { return meter_ ? "request or response body error" : "error sending request"; }

  void stop_if_cancelled() const {
    if (request_.cancelled && request_.cancelled()) fail(DownloadFailure::cancelled, phrase(), "cancelled");
  }

  HINTERNET request_now() const { return current_->handle.get(); }

  // Starts one asynchronous call (`start` returns whether WinHTTP took it) and waits for
  // its completion. Meanwhile, at least ten times a second: a stop gives the request up
  // at once (closing its handle ends what WinHTTP was doing for it), progress is reported
  // while nothing arrives, and a request that is sent but hears nothing for the stall
  // limit is given up as stalled. Returns the completion's value.
  template <typename Start>
  DWORD call(Start start) {
    Exchange& exchange = *current_->exchange;
    {
      std::lock_guard lock(exchange.mutex);
      exchange.completed = false;
    }
    if (!start()) fail_with(GetLastError(), phrase());
    for (;;) {
      {
        std::unique_lock lock(exchange.mutex);
        if (exchange.changed.wait_for(lock, kPollInterval, [&] { return exchange.completed; })) break;
      }
      if (request_.cancelled && request_.cancelled()) {
        give_up();
        fail(DownloadFailure::cancelled, phrase(), "cancelled");
      }
      const auto now = ProgressMeter::Clock::now();
      if (meter_) {
        if (auto progress = meter_->tick(now)) deliver(*progress);
      }
      if (last_heard_ && now - *last_heard_ >= request_.stall_limit) {
        give_up();
        stalled();
      }
    }
    std::lock_guard lock(exchange.mutex);
    if (exchange.error != 0) {
      const DWORD error = exchange.error;
      // Wine reports the socket's own timeout.
      if (error == ERROR_WINHTTP_TIMEOUT || error == WSAETIMEDOUT) stalled();
      fail_with(error, phrase());
    }
    if (last_heard_) last_heard_ = ProgressMeter::Clock::now();
    return exchange.value;
  }

  [[noreturn]] void stalled() const {
    fail(DownloadFailure::stalled, phrase(),
         "Operation too slow: nothing received for " + std::to_string(request_.stall_limit.count()) + " s");
  }

  // Closes the request's handle without waiting for WinHTTP to finish with it: the
  // exchange stays alive for its callbacks until the last of them.
  void give_up() { current_.reset(); }

  // Sends the GET and reads the response head. The only header beyond the protocol's
  // own is "Accept: */*": no User-Agent, no Accept-Encoding.
  void send(const Address& address) {
    const wchar_t* accept[] = {L"*/*", nullptr};
    current_.emplace();
    current_->connection.reset(WinHttpConnect(session_.get(), address.host.c_str(), address.port, 0));
    if (!current_->connection) fail_with(GetLastError(), "error sending request");
    current_->handle.reset(WinHttpOpenRequest(current_->connection.get(), L"GET", address.path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                              accept, WINHTTP_FLAG_SECURE));
    if (!current_->handle) fail_with(GetLastError(), "error sending request");
    // The handle's reference to the exchange, given back at its last callback.
    auto* owner = new std::shared_ptr<Exchange>(current_->exchange);
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(owner);
    if (!WinHttpSetOption(request_now(), WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
      delete owner;
      fail_with(GetLastError(), "error sending request");
    }
    DWORD disabled = WINHTTP_DISABLE_REDIRECTS;
    WinHttpSetOption(request_now(), WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled);
    if (authorities_) {
      // Only the unknown authority is let through WinHTTP's checks: the chain is checked
      // against the pinned authorities below, before anything of the body is read.
      DWORD flags = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
      WinHttpSetOption(request_now(), WINHTTP_OPTION_SECURITY_FLAGS, &flags, sizeof flags);
    }
    call([&] {
      return WinHttpSendRequest(request_now(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                                context);
    });
    // Connected and sent: from now on the server has the stall limit to answer.
    last_heard_ = ProgressMeter::Clock::now();
    call([&] { return WinHttpReceiveResponse(request_now(), nullptr); });
    if (authorities_) {
      PCCERT_CONTEXT certificate = nullptr;
      DWORD size = sizeof certificate;
      if (!WinHttpQueryOption(request_now(), WINHTTP_OPTION_SERVER_CERT_CONTEXT, &certificate, &size))
        fail(DownloadFailure::certificate, "error sending request", "SSL certificate problem: no server certificate");
      const std::optional<std::string> problem = authorities_->problem_with(certificate);
      CertFreeCertificateContext(certificate);
      if (problem) fail(DownloadFailure::certificate, "error sending request", "SSL certificate problem: " + *problem);
    }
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
  PackBuffer receive_body() {
    std::optional<std::uint64_t> total;
    const std::optional<std::wstring> encoding = header(request_now(), WINHTTP_QUERY_TRANSFER_ENCODING);
    if (const std::optional<std::wstring> length = header(request_now(), WINHTTP_QUERY_CONTENT_LENGTH);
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
    meter_.emplace(total, ProgressMeter::Clock::now());
    Exchange& exchange = *current_->exchange;
    for (;;) {
      stop_if_cancelled();
      // Waiting for what has arrived, not for a full buffer, lets each piece be counted
      // (and reported) as it comes.
      const DWORD available = call([&] { return WinHttpQueryDataAvailable(request_now(), nullptr); });
      if (available == 0) break;
      const DWORD read = call([&] {
        return WinHttpReadData(request_now(), exchange.chunk.data(), std::min(available, kChunkSize), nullptr);
      });
      if (read == 0) break;
      if (read > request_.max_size - meter_->downloaded()) throw DownloadError(too_large_text(request_.max_size));
      try {
        body.append(exchange.chunk.data(), read);
      } catch (const std::bad_alloc&) {
        fail(DownloadFailure::other, "request or response body error", "out of memory");
      }
      if (auto progress = meter_->add_chunk(read, ProgressMeter::Clock::now())) deliver(*progress);
    }
    if (total && meter_->downloaded() != *total) {
      fail(DownloadFailure::cut, "request or response body error",
           "transfer closed with " + std::to_string(*total - meter_->downloaded()) + " bytes remaining to read");
    }
    deliver(meter_->finish());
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
  std::optional<Request> current_;  // destroyed before the session, which it needs
  std::optional<ProgressMeter> meter_;  // set once the final response's body begins
  std::optional<ProgressMeter::Clock::time_point> last_heard_;  // set once a request is sent
};

}  // namespace

PackBuffer download_pack(const PackRequest& request, const ProgressSink& report) {
  return Download(request, report).run();
}

}  // namespace sonvale
