// Windows has no fork: the body runs on a thread of this process. Its peak memory is the
// process's peak working set since the body began; under Wine, whose process is the
// build machine's, the peak is first reset as on Linux. Elsewhere the process's earlier
// peak stays in the figure, which can only overstate the body's.
#include <windows.h>
#include <psapi.h>

#include <fstream>
#include <future>
#include <thread>

#include "child_run.hpp"

namespace sonvale::testing {
namespace {

std::uint64_t memory(bool peak) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize;
}

}  // namespace

ChildOutcome run_in_child(const std::function<std::string()>& body, std::chrono::seconds time_limit) {
  std::ofstream("/proc/self/clear_refs") << "5";
  const std::uint64_t before = memory(false);
  auto task = std::make_shared<std::packaged_task<std::string()>>([body] {
    try {
      return body();
    } catch (const std::exception& error) {
      return std::string("exception: ") + error.what();
    }
  });
  std::future<std::string> text = task->get_future();
  std::thread([task] { (*task)(); }).detach();  // a runaway is left behind, not waited for

  ChildOutcome outcome;
  if (text.wait_for(time_limit) != std::future_status::ready) return outcome;
  outcome.finished = true;
  outcome.text = text.get();
  const std::uint64_t peak = memory(true);
  outcome.peak_growth_bytes = peak > before ? peak - before : 0;
  return outcome;
}

}  // namespace sonvale::testing
