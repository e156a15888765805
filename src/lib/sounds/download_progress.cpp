/*
 * Counts received bytes, decides when a progress report is due and turns reports into JSON. Chunks
 * and idle ticks take the same path, so a stall lowers the speed through zero-byte samples.
 */
#include "sounds/download_progress.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace sonvale {

namespace {
constexpr std::chrono::milliseconds kReportInterval{200};
// A tiny floor keeps the rate finite however close two reports fall.
constexpr double kMinimumIntervalSeconds = 0.001;
constexpr double kNewRateWeight = 0.15;
}  // namespace

std::string to_json_text(const DownloadProgress& progress) {
  nlohmann::ordered_json json;
  json["downloaded_bytes"] = progress.downloaded_bytes;
  // An unknown total is written as null; the member itself is always present.
  json["total_bytes"] = progress.total_bytes ? nlohmann::ordered_json(*progress.total_bytes) : nullptr;
  json["bytes_per_sec"] = progress.bytes_per_sec;
  json["done"] = progress.done;
  return json.dump();
}

ProgressMeter::ProgressMeter(std::optional<std::uint64_t> total_bytes, Clock::time_point start)
    : total_(total_bytes), last_report_time_(start) {}

std::optional<DownloadProgress> ProgressMeter::add_chunk(std::uint64_t size, Clock::time_point now) {
  downloaded_ += size;
  const auto elapsed = now - last_report_time_;
  // Bytes that arrive too early for a report stay counted and enter the next report's rate.
  if (elapsed < kReportInterval) return std::nullopt;

  const double dt = std::max(std::chrono::duration<double>(elapsed).count(), kMinimumIntervalSeconds);
  const double rate = static_cast<double>(downloaded_ - last_report_bytes_) / dt;
  // With speed 1000 and rate 2000 this gives 300 + 850 = 1150. A speed of 0 counts as not yet
  // measured, so the next rate is taken whole.
  speed_ = speed_ > 0 ? kNewRateWeight * rate + (1 - kNewRateWeight) * speed_ : rate;
  last_report_time_ = now;
  last_report_bytes_ = downloaded_;
  return snapshot(false);
}

// A download that ends before its first throttled report shows speed 0.
DownloadProgress ProgressMeter::finish() const { return snapshot(true); }

DownloadProgress ProgressMeter::snapshot(bool done) const { return {downloaded_, total_, speed_, done}; }

}  // namespace sonvale
