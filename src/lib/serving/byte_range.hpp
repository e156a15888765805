#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace sonvale {

struct ByteRange {
  std::uint64_t first;  // inclusive
  std::uint64_t last;   // inclusive
};

enum class RangeKind { Whole, Partial, Unsatisfiable };

struct RangeAnswer {
  RangeKind kind;
  ByteRange range;  // meaningful for Partial
};

/// Interprets a Range header for a file of `size` bytes. Only single byte ranges are
/// honoured ("bytes=a-b", "bytes=a-", "bytes=-n"); anything else is served whole.
RangeAnswer interpret_range(std::optional<std::string_view> header, std::uint64_t size);

}  // namespace sonvale
