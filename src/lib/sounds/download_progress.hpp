#pragma once
// Progress of the sound-pack download as the interface sees it, and the throttle that
// decides when a report is due.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace sonvale {

struct DownloadProgress {
  std::uint64_t downloaded_bytes = 0;
  std::optional<std::uint64_t> total_bytes;  // none when the response gave no exact length
  double bytes_per_sec = 0;
  bool done = false;
};

/// The event payload: members in the order "downloaded_bytes", "total_bytes",
/// "bytes_per_sec", "done".
std::string to_json_text(const DownloadProgress& progress);

/// Counts body bytes and smooths the rate. At most one report per 200 ms on the clock
/// the caller reads; the first rate is taken as it is, later ones are blended
/// 0.15 × rate + 0.85 × previous speed.
class ProgressMeter {
 public:
  using Clock = std::chrono::steady_clock;

  /// `start` is the moment the body begins, right after the response head.
  ProgressMeter(std::optional<std::uint64_t> total_bytes, Clock::time_point start);

  /// Adds a chunk that arrived at `now`; returns a report when one is due.
  std::optional<DownloadProgress> add_chunk(std::uint64_t size, Clock::time_point now);

  /// A report while nothing arrives, when one is due: the bytes received so far, and a
  /// speed that falls while the connection stalls.
  std::optional<DownloadProgress> tick(Clock::time_point now) { return add_chunk(0, now); }

  /// The report after the last byte: done, with the speed of the last throttled report.
  DownloadProgress finish() const;

  std::uint64_t downloaded() const { return downloaded_; }

 private:
  DownloadProgress snapshot(bool done) const;

  std::optional<std::uint64_t> total_;
  std::uint64_t downloaded_ = 0;
  Clock::time_point last_report_time_;
  std::uint64_t last_report_bytes_ = 0;
  double speed_ = 0;
};

}  // namespace sonvale
