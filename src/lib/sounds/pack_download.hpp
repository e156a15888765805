#pragma once
// Fetching the sound pack over HTTPS into memory.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "sounds/download_failure.hpp"
#include "sounds/download_progress.hpp"
#include "sounds/pack_buffer.hpp"

namespace sonvale {

struct PackRequest {
  std::string url;
  /// Certificate authorities to trust, as a PEM file; empty means the system's store.
  /// Certificates are verified either way.
  std::string ca_file;
  /// A download that receives no byte for this long fails, so a stalled connection
  /// cannot keep the installation waiting for ever.
  std::chrono::seconds stall_limit{60};
  /// The largest pack accepted, in bytes: a longer announced length fails before the
  /// body is read, and a body that grows past it fails at once, so memory stays bounded.
  std::uint64_t max_size = std::uint64_t{1} << 30;
  /// Asked while the download runs (at least once a second, even while nothing
  /// arrives); true stops it at once with DownloadFailure::cancelled.
  std::function<bool()> cancelled;
};

/// A failed download; what() is the text the user sees.
class DownloadError : public std::runtime_error {
 public:
  /// A failure told in a text of the program's own.
  explicit DownloadError(const std::string& text) : std::runtime_error(text) {}
  /// A failure of the transfer: the kind's sentence, then the HTTP client's `detail`.
  DownloadError(DownloadFailure kind, const std::string& detail)
      : std::runtime_error(download_failure_text(kind, detail)), kind_(kind) {}
  DownloadFailure kind() const { return kind_; }

 private:
  DownloadFailure kind_ = DownloadFailure::other;
};

using ProgressSink = std::function<void(const DownloadProgress&)>;

/// GETs `request.url` over HTTPS (https redirects followed, at most ten) and returns
/// the whole body.
/// While the body arrives `report` receives throttled reports (also while nothing
/// arrives, so that a stall shows the bytes received so far and a falling speed), then
/// one with done set after the last byte. A status outside 200..299 fails before any
/// report with status_failure_text, and so does a redirect to anything but https; a
/// pack larger than `request.max_size` fails with too_large_text. Failures of the
/// transfer itself are sorted into a DownloadFailure kind, whose sentence (in the host's
/// language) comes first, then the HTTP client's phrase for the stage, the address and
/// the client's detail (libcurl's; WinHTTP's on Windows) on the next line.
PackBuffer download_pack(const PackRequest& request, const ProgressSink& report);

}  // namespace sonvale
