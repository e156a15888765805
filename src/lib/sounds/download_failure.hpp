#pragma once
// What went wrong with the sound pack's download, in the words the user reads. Each
// download backend sorts its client's failures into these kinds; the texts are shared.
#include <string>
#include <string_view>

namespace sonvale {

enum class DownloadFailure {
  refused,      // the server's machine turned the connection away
  unreachable,  // the server's name is unknown, or there is no way to it
  cut,          // the connection broke off before the pack was whole
  stalled,      // nothing arrived for as long as the stall limit
  certificate,  // the server could not prove who it is
  cancelled,    // the user stopped the download
  other,
};

/// One short sentence for the kind in the host's language, then the HTTP client's own text (`detail`)
/// on a line of its own, so that nothing it said is lost.
std::string download_failure_text(DownloadFailure kind, std::string_view detail);

}  // namespace sonvale
