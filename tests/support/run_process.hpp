#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace sonvale::testing {

/// Runs a program found on PATH in `working_dir`, its output discarded, and returns
/// its exit status (-1 when it could not be started or did not exit normally).
int run_process(const std::vector<std::string>& argv, const std::filesystem::path& working_dir);

}  // namespace sonvale::testing
