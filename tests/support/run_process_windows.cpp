// The build machine's programs (zip, python3) cannot be run from a Windows test: Wine
// starts them without a handle to wait on.
#include "run_process.hpp"

namespace sonvale::testing {

bool can_run_build_tools() { return false; }

int run_process(const std::vector<std::string>&, const std::filesystem::path&) { return -1; }

}  // namespace sonvale::testing
