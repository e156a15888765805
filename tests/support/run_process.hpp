#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace sonvale::testing {

/// Whether the build machine's programs (zip, python3) can be run from here: not from a
/// Windows test program.
bool can_run_build_tools();

/// Why a test that needs them is skipped where they cannot.
inline constexpr const char* kNoBuildTools =
    "makes its archives with zip or python3, which a Windows test program cannot run (Wine starts "
    "the build machine's programs without a handle to wait on)";

/// Runs a program found on PATH in `working_dir`, its output discarded, and returns
/// its exit status (-1 when it could not be started or did not exit normally).
int run_process(const std::vector<std::string>& argv, const std::filesystem::path& working_dir);

}  // namespace sonvale::testing
