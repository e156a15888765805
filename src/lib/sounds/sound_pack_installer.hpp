#pragma once
#include <cstdint>

#include "bridge/command_dispatcher.hpp"
#include "sounds/pack_download.hpp"

namespace sonvale {

class Shell;

/// What the unpacked pack may take on disk.
struct UnpackLimits {
  /// The largest total of the pack's files, in bytes.
  std::uint64_t max_total_size = std::uint64_t{4} << 30;
  /// Room left free on the data directory's file system beyond the files.
  std::uint64_t free_space_margin = std::uint64_t{64} << 20;
};

/// Downloads the sound pack, reporting progress as "sounds://download_progress" while
/// the window "main" exists, unpacks it into the data directory (the pack's "sounds/"
/// folder becomes the library, its marker written last) and answers with the library's
/// new status. Any failure ends the installation with its text (a short Chinese sentence,
/// then the HTTP client's, the reader's or the system's own text on the next line); what
/// was written before stays. `request.cancelled` stops the download; once the download
/// has ended, it is asked once more before anything is written, and the unpacking that
/// follows runs to its end. An archive past `limits`, or with overlapping entries, is refused before
/// anything is written; entries that would replace the stores' files are unsafe paths.
CommandResult install_sound_pack(Shell& shell, const PackRequest& request, const UnpackLimits& limits = {});

}  // namespace sonvale
