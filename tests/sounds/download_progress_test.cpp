/*
 * Drives a ProgressMeter with made-up times, so the 200 ms throttle, the speed smoothing and the
 * final report are checked exactly and without sleeping. The meter tests feed chunks in time
 * order, and two of them end with finish(), which closes the count. The last test checks the JSON
 * text alone, from a progress value written by hand.
 */
#include "sounds/download_progress.hpp"

#include <gtest/gtest.h>

namespace sonvale {
namespace {

using namespace std::chrono_literals;
using Clock = ProgressMeter::Clock;

const Clock::time_point t0 = Clock::time_point() + 1h;

TEST(ProgressMeter, ReportsAtMostEvery200Milliseconds) {
  ProgressMeter meter(1000, t0);
  EXPECT_FALSE(meter.add_chunk(100, t0 + 199'999'999ns));
  const auto first = meter.add_chunk(100, t0 + 200ms);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->downloaded_bytes, 200u);
  // The interval runs from the last report, and 399 ms is only 199 ms after it.
  EXPECT_FALSE(meter.add_chunk(100, t0 + 399ms));
  EXPECT_TRUE(meter.add_chunk(100, t0 + 400ms));
}

TEST(ProgressMeter, FirstRateIsPlainThenSmoothed) {
  ProgressMeter meter(std::nullopt, t0);
  // 200 bytes in 200 ms: 1000 bytes per second, taken as it is.
  EXPECT_DOUBLE_EQ(meter.add_chunk(200, t0 + 200ms)->bytes_per_sec, 1000);
  // 400 bytes in the next 200 ms: a rate of 2000 blends to 0.15 × 2000 + 0.85 × 1000.
  EXPECT_DOUBLE_EQ(meter.add_chunk(400, t0 + 400ms)->bytes_per_sec, 1150);
  // Chunks between reports count towards the next rate.
  EXPECT_FALSE(meter.add_chunk(100, t0 + 450ms));
  // 200 bytes since the report at 400 ms, over 250 ms, make 800 bytes per second; blended, 120 +
  // 977.5 = 1097.5.
  EXPECT_DOUBLE_EQ(meter.add_chunk(100, t0 + 650ms)->bytes_per_sec, 0.15 * 800 + 0.85 * 1150);
}

TEST(ProgressMeter, FinalReportKeepsTheLastSpeedAndCountsEveryByte) {
  ProgressMeter meter(900, t0);
  meter.add_chunk(500, t0 + 250ms);
  // Only 10 ms after the report at 250 ms, so these bytes first show in finish(); the speed stays
  // at 500 bytes / 0.25 s = 2000.
  meter.add_chunk(400, t0 + 260ms);
  const DownloadProgress last = meter.finish();
  EXPECT_TRUE(last.done);
  EXPECT_EQ(last.downloaded_bytes, 900u);
  EXPECT_EQ(last.total_bytes, 900u);
  EXPECT_DOUBLE_EQ(last.bytes_per_sec, 2000);
}

TEST(ProgressMeter, BodyWithin200MillisecondsGivesOnlyTheFinalReportAtSpeedZero) {
  ProgressMeter meter(300, t0);
  EXPECT_FALSE(meter.add_chunk(300, t0 + 150ms));
  EXPECT_EQ(to_json_text(meter.finish()), R"({"downloaded_bytes":300,"total_bytes":300,"bytes_per_sec":0.0,"done":true})");
}

TEST(DownloadProgressJson, MembersInOrderAndUnknownTotalIsNull) {
  EXPECT_EQ(to_json_text({10, std::nullopt, 1150.5, false}),
            R"({"downloaded_bytes":10,"total_bytes":null,"bytes_per_sec":1150.5,"done":false})");
}

}  // namespace
}  // namespace sonvale
