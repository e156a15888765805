#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "sounds/sound_pack_installer.hpp"

namespace sonvale {

/// The sound pack's installations as the commands run them: one at a time, in the order
/// they were asked for, each of them stoppable.
class PackInstallations {
 public:
  /// Installs as install_sound_pack does, once every installation asked for earlier
  /// has ended.
  CommandResult install(Shell& shell, PackRequest request, const UnpackLimits& limits);

  /// Stops every installation asked for so far: a download under way ends within a
  /// second, keeping nothing; one still waiting never starts. Both answer with the
  /// cancelled text. An unpacking already under way runs to its end.
  void cancel();

 private:
  std::mutex running_;
  std::atomic<std::uint64_t> asked_{0};
  std::atomic<std::uint64_t> cancelled_up_to_{0};
};

}  // namespace sonvale
