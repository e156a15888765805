/*
 * Checks how a Range header is read against a resource's size, mostly with a table for 1000 bytes.
 * Both ends of a range are inclusive, so the last byte is 999 and "bytes=-100" starts at 1000 -
 * 100 = 900.
 */
#include "serving/byte_range.hpp"

#include <gtest/gtest.h>

using namespace sonvale;

TEST(ByteRange, SingleRangesAreHonoured) {
  const struct {
    const char* header;
    RangeKind kind;
    std::uint64_t first, last;
  } cases[] = {
      {"bytes=0-99", RangeKind::Partial, 0, 99},
      {"bytes=2-5", RangeKind::Partial, 2, 5},
      {"bytes=900-", RangeKind::Partial, 900, 999},
      {"bytes=900-5000", RangeKind::Partial, 900, 999},  // clipped to the end
      {"bytes=-100", RangeKind::Partial, 900, 999},      // the last 100 bytes
      {"bytes=-5000", RangeKind::Partial, 0, 999},
      {"bytes=1000-", RangeKind::Unsatisfiable, 0, 0},
      {"bytes=-0", RangeKind::Unsatisfiable, 0, 0},
      {"bytes=5-2", RangeKind::Whole, 0, 999},           // malformed ranges are ignored
      {"bytes=0-1,5-6", RangeKind::Whole, 0, 999},
      {"items=0-1", RangeKind::Whole, 0, 999},
      {"bytes=x-", RangeKind::Whole, 0, 999},
  };
  for (const auto& c : cases) {
    const RangeAnswer answer = interpret_range(std::string_view(c.header), 1000);
    EXPECT_EQ(answer.kind, c.kind) << c.header;
    // The bounds are compared for partial answers only; in the other rows first and last are not
    // checked.
    if (c.kind == RangeKind::Partial) {
      EXPECT_EQ(answer.range.first, c.first) << c.header;
      EXPECT_EQ(answer.range.last, c.last) << c.header;
    }
  }
  EXPECT_EQ(interpret_range(std::nullopt, 1000).kind, RangeKind::Whole);
  // An empty resource has no byte 0, so even a range from the start cannot be satisfied.
  EXPECT_EQ(interpret_range(std::string_view("bytes=0-"), 0).kind, RangeKind::Unsatisfiable);
}
