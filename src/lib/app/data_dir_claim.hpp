#pragma once
// One program at a time per data folder. Where a later start cannot hand over to the
// running program (no session bus), it is a program of its own, and two of them would
// overwrite each other's stores: the first holds a lock on a file in the folder while it
// runs, and a later one that finds it held ends without touching anything there.
#include <filesystem>

namespace sonvale {

/// The lock's file in the data folder.
inline constexpr const char* kDataDirLockFile = "sonvale.lock";

/// Takes the data folder's lock (creating the folder) for the rest of the process. False
/// when another program holds it, after saying so on the error stream (the host's
/// Text::already_running, which its dialog shows too). A lock that
/// cannot be taken at all (a file system without locks) is reported there too and
/// counts as taken: the program then runs unguarded rather than not at all.
bool claim_data_dir(const std::filesystem::path& data_dir);

}  // namespace sonvale
