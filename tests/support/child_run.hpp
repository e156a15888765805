#pragma once
// Runs a piece of a test in a child process, to see what it costs in memory.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace sonvale::testing {

struct ChildOutcome {
  bool finished = false;  // false: still running at the time limit, and killed
  std::string text;       // what the body returned
  /// How far the child's resident memory rose above where it stood when the body began.
  std::uint64_t peak_growth_bytes = 0;
};

/// Runs `body` in a forked child, so that its peak memory is its own and a runaway
/// cannot take the test down with it.
ChildOutcome run_in_child(const std::function<std::string()>& body, std::chrono::seconds time_limit);

}  // namespace sonvale::testing
