// The pack download on Linux, through libcurl.
#include "sounds/pack_download.hpp"

#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "sounds/curl_library.hpp"
#include "sounds/pack_download_rules.hpp"

namespace sonvale {

namespace {

// State of one transfer, shared with libcurl's callbacks.
struct Transfer {
  CURL* curl = nullptr;
  const ProgressSink* report = nullptr;
  const std::string* url = nullptr;
  const std::function<bool()>* cancelled = nullptr;
  std::uint64_t max_size = 0;
  PackBuffer body;
  std::optional<ProgressMeter> meter;  // set once the final response head has arrived
  bool location_in_head = false;
  bool location_leaves_https = false;
  std::optional<std::string> failure;  // our own reason for aborting the transfer
  bool stopped_by_user = false;

  void deliver(const DownloadProgress& progress) const {
    // The download does not depend on anyone hearing about it.
    try {
      (*report)(progress);
    } catch (...) {
    }
  }

  // The final response has begun: its status decides, and the body's clock starts.
  bool start_body() {
    long code = 0;
    curl_library().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200 || code > 299) {
      failure = status_failure_text(code);
      return false;
    }
    curl_off_t length = -1;
    curl_library().easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    std::optional<std::uint64_t> total;
    if (length >= 0) {
      total = static_cast<std::uint64_t>(length);
      if (*total > max_size) {
        failure = too_large_text(max_size);
        return false;
      }
      // Room for the whole archive up front; should the memory not be there the buffer
      // grows as bytes arrive instead.
      body.reserve(static_cast<std::size_t>(*total));
    }
    meter.emplace(total, ProgressMeter::Clock::now());
    return true;
  }

  // A response head has ended. Interim (1xx) heads are passed over, and so are
  // redirects to https, which libcurl follows; should it not follow one, its body or the
  // end of the transfer starts the body instead and the status check refuses it. A
  // redirect to any other scheme is refused here, before libcurl acts on it.
  bool on_head_end() {
    long code = 0;
    curl_library().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200) return true;
    if (code >= 300 && code < 400 && location_in_head) {
      if (!location_leaves_https) return true;
      failure = status_failure_text(code);
      return false;
    }
    return start_body();
  }

  bool on_header_line(std::string_view line) {
    if (meter) return true;  // trailers after the body
    if (starts_with_ignoring_case(line, "http/")) {
      location_in_head = false;
      location_leaves_https = false;
    } else if (line == "\r\n" || line == "\n") {
      return on_head_end();
    } else if (starts_with_ignoring_case(line, "location:")) {
      location_in_head = true;
      location_leaves_https = !location_keeps_https(line.substr(9));
    }
    return true;
  }

  bool on_body_chunk(const char* data, std::size_t size) {
    if (!meter && !start_body()) return false;
    if (size > max_size - meter->downloaded()) {
      failure = too_large_text(max_size);
      return false;
    }
    try {
      body.append(reinterpret_cast<const std::byte*>(data), size);
    } catch (const std::bad_alloc&) {
      failure = download_failure_text(DownloadFailure::other,
                                      "request or response body error for url (" + *url + "): out of memory");
      return false;
    }
    if (auto progress = meter->add_chunk(size, ProgressMeter::Clock::now())) deliver(*progress);
    return true;
  }

  // libcurl's regular call, made at least once a second even while nothing arrives.
  bool on_tick() {
    if (*cancelled && (*cancelled)()) {
      stopped_by_user = true;
      return false;
    }
    if (meter) {
      if (auto progress = meter->tick(ProgressMeter::Clock::now())) deliver(*progress);
    }
    return true;
  }
};

std::size_t header_callback(char* data, std::size_t size, std::size_t count, void* user) {
  const std::size_t length = size * count;
  return static_cast<Transfer*>(user)->on_header_line({data, length}) ? length : 0;
}

std::size_t write_callback(char* data, std::size_t size, std::size_t count, void* user) {
  const std::size_t length = size * count;
  return static_cast<Transfer*>(user)->on_body_chunk(data, length) ? length : 0;
}

int progress_callback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->on_tick() ? 0 : 1;
}

// Which of the failures the user is told apart libcurl's code stands for.
DownloadFailure failure_kind(CURLcode code, const Transfer& transfer) {
  switch (code) {
    case CURLE_COULDNT_CONNECT: {
      long os_error = 0;
      curl_library().easy_getinfo(transfer.curl, CURLINFO_OS_ERRNO, &os_error);
      return os_error == ECONNREFUSED ? DownloadFailure::refused : DownloadFailure::unreachable;
    }
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return DownloadFailure::unreachable;
    case CURLE_OPERATION_TIMEDOUT: {
      // The stall limit, or a connection that never came about.
      curl_off_t connected_after = 0;
      curl_library().easy_getinfo(transfer.curl, CURLINFO_CONNECT_TIME_T, &connected_after);
      return connected_after > 0 ? DownloadFailure::stalled : DownloadFailure::unreachable;
    }
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return DownloadFailure::certificate;
    case CURLE_SSL_CONNECT_ERROR:  // most often the connection dropped during the handshake
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return DownloadFailure::cut;
    case CURLE_ABORTED_BY_CALLBACK:
      return transfer.stopped_by_user ? DownloadFailure::cancelled : DownloadFailure::other;
    default:
      return DownloadFailure::other;
  }
}

// The HTTP client's phrase for the stage that failed, the address, then libcurl's own
// detail so that the user can act on it.
std::string transfer_failure_text(CURLcode code, const Transfer& transfer, const std::string& url,
                                  const char* detail) {
  long redirects = 0;
  curl_library().easy_getinfo(transfer.curl, CURLINFO_REDIRECT_COUNT, &redirects);
  std::string_view phrase = "error sending request";
  if (transfer.meter) {
    phrase = "request or response body error";
  } else if (code == CURLE_TOO_MANY_REDIRECTS) {
    phrase = "error following redirect";
  } else if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL) {
    phrase = redirects > 0 ? "error following redirect" : "builder error";
  }
  std::string text = std::string(phrase) + " for url (" + url + ")";
  text += ": ";
  text += detail[0] != '\0' ? detail : curl_library().easy_strerror(code);
  return text;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_library().easy_cleanup(curl); }
};

}  // namespace

PackBuffer download_pack(const PackRequest& request, const ProgressSink& report) {
  const CurlLibrary& libcurl = curl_library();
  std::unique_ptr<CURL, CurlDeleter> curl(libcurl.easy_init());
  if (!curl) throw DownloadError(DownloadFailure::other, "builder error");

  Transfer transfer;
  transfer.curl = curl.get();
  transfer.report = &report;
  transfer.url = &request.url;
  transfer.cancelled = &request.cancelled;
  transfer.max_size = request.max_size;
  char detail[CURL_ERROR_SIZE] = {};

  // HTTPS only, redirects included: a redirect to http would let anyone on the way
  // hand over an archive of their own. libcurl's defaults otherwise: certificates and
  // host names are verified, the only header beyond the protocol's own is
  // "Accept: */*" (no User-Agent, no Accept-Encoding), and there is no overall time limit.
  CURL* handle = curl.get();
  const bool configured =
      libcurl.easy_setopt(handle, CURLOPT_URL, request.url.c_str()) == CURLE_OK &&
      libcurl.easy_setopt(handle, CURLOPT_ERRORBUFFER, detail) == CURLE_OK &&
      libcurl.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      libcurl.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
      libcurl.easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
      libcurl.easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxPackRedirects) == CURLE_OK &&
      libcurl.easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
      // A proxy's CONNECT answer must not be mistaken for the server's head.
      libcurl.easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
      libcurl.easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
      libcurl.easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stall_limit.count())) ==
          CURLE_OK &&
      (request.ca_file.empty() || libcurl.easy_setopt(handle, CURLOPT_CAINFO, request.ca_file.c_str()) == CURLE_OK) &&
      libcurl.easy_setopt(handle, CURLOPT_HEADERFUNCTION, header_callback) == CURLE_OK &&
      libcurl.easy_setopt(handle, CURLOPT_HEADERDATA, &transfer) == CURLE_OK &&
      libcurl.easy_setopt(handle, CURLOPT_WRITEFUNCTION, write_callback) == CURLE_OK &&
      libcurl.easy_setopt(handle, CURLOPT_WRITEDATA, &transfer) == CURLE_OK &&
      libcurl.easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, progress_callback) == CURLE_OK &&
      libcurl.easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK &&
      libcurl.easy_setopt(handle, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
  if (!configured) throw DownloadError(DownloadFailure::other, "builder error for url (" + request.url + ")");

  const CURLcode code = libcurl.easy_perform(handle);
  if (transfer.failure) throw DownloadError(*transfer.failure);
  if (code != CURLE_OK)
    throw DownloadError(failure_kind(code, transfer), transfer_failure_text(code, transfer, request.url, detail));
  if (!transfer.meter && !transfer.start_body()) throw DownloadError(*transfer.failure);

  transfer.deliver(transfer.meter->finish());
  return std::move(transfer.body);
}

}  // namespace sonvale
