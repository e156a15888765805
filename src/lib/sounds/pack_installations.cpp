#include "sounds/pack_installations.hpp"

namespace sonvale {

CommandResult PackInstallations::install(Shell& shell, PackRequest request, const UnpackLimits& limits) {
  const std::uint64_t number = ++asked_;
  request.cancelled = [this, number] { return cancelled_up_to_.load() >= number; };
  // A download stopped a moment ago may still be winding down; the next one waits for it.
  std::lock_guard running(running_);
  if (request.cancelled()) return CommandFailure{download_failure_text(DownloadFailure::cancelled, "")};
  return install_sound_pack(shell, request, limits);
}

void PackInstallations::cancel() { cancelled_up_to_.store(asked_.load()); }

}  // namespace sonvale
