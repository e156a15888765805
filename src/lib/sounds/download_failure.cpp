/*
 * Picks a fixed sentence by failure kind and puts the client's detail beneath it.
 */
#include "sounds/download_failure.hpp"

namespace sonvale {
namespace {

std::string_view sentence(DownloadFailure kind) {
  switch (kind) {
    case DownloadFailure::refused: return "下载服务器拒绝了连接，请稍后重试。";
    case DownloadFailure::unreachable: return "无法连接到下载服务器，请检查网络连接。";
    case DownloadFailure::cut: return "下载时连接中断，请重试。";
    case DownloadFailure::stalled: return "下载停滞：服务器长时间没有发来数据，请重试。";
    case DownloadFailure::certificate: return "无法验证下载服务器的证书，为安全起见已停止下载。";
    case DownloadFailure::cancelled: return "下载已取消。";
    // Shares the general sentence after the switch, which also catches a value outside the
    // enumerators.
    case DownloadFailure::other: break;
  }
  return "下载失败。";
}

}  // namespace

std::string download_failure_text(DownloadFailure kind, std::string_view detail) {
  std::string text(sentence(kind));
  // Without a detail the text stays a single line, with no trailing newline.
  if (!detail.empty()) text.append("\n").append(detail);
  return text;
}

}  // namespace sonvale
