/*
 * Turns a download failure's kind into the host's sentence for it and appends the client's detail,
 * if there is one, after a line break.
 */
#include "sounds/download_failure.hpp"

#include "texts/host_texts.hpp"

namespace sonvale {
namespace {

Text sentence(DownloadFailure kind) {
  switch (kind) {
    case DownloadFailure::refused: return Text::download_refused;
    case DownloadFailure::unreachable: return Text::download_unreachable;
    case DownloadFailure::cut: return Text::download_cut;
    case DownloadFailure::stalled: return Text::download_stalled;
    case DownloadFailure::certificate: return Text::download_certificate;
    case DownloadFailure::cancelled: return Text::download_cancelled;
    // With no default label, compilers can warn when a new kind lacks a case; `other` takes the
    // general sentence below.
    case DownloadFailure::other: break;
  }
  return Text::download_failed;
}

}  // namespace

std::string download_failure_text(DownloadFailure kind, std::string_view detail) {
  std::string text(host_text(sentence(kind)));
  if (!detail.empty()) text.append("\n").append(detail);
  return text;
}

}  // namespace sonvale
