#pragma once
// One running program per user session: a named mutex (the session's and the user's)
// marks the first start, and a later start hands what it was asked for to the first
// one's hidden window (WM_COPYDATA), then exits with code 0.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell.hpp"

namespace sonvale::win32 {

/// What a start was asked for: "--show-window" or "--play-pause" (the Start menu's and
/// the taskbar's actions); none for a plain start. The last of them counts.
std::optional<AppRequest> requested_action(const std::vector<std::wstring>& arguments);

/// The session's one instance, held by the first start until it ends.
class InstanceLock {
 public:
  /// The lock, or null when another program of this user session holds it.
  static std::unique_ptr<InstanceLock> acquire(const std::string& app_id);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  /// From now on, requests of later starts reach `on_request` on the event loop.
  void listen(std::function<void(AppRequest)> on_request);
  /// Takes no more requests; a later start waits until the lock is let go (this
  /// program ended) and then starts as the first.
  void stop_listening();

 private:
  InstanceLock(std::string app_id, void* mutex) : app_id_(std::move(app_id)), mutex_(mutex) {}
  std::string app_id_;
  void* mutex_;
  void* window_ = nullptr;
  std::function<void(AppRequest)> on_request_;
};

/// The name of the lock's mutex: in the session's own namespace (another session has its
/// own), and the user's own within it, as it carries the user's SID.
std::wstring instance_mutex_name(const std::string& app_id);

/// How long a later start waits for the first to listen.
constexpr std::chrono::milliseconds kHandOverPatience{10000};

/// In a later start: hands `request` to the running program. Waits up to `patience`
/// while the first start is still getting ready; none when no program holds the lock any
/// more (this start may then become the first), false when it holds it but never
/// listened. A lock this process may not open (another account's of the same name, such
/// as an elevated start's) counts as held.
std::optional<bool> hand_over(const std::string& app_id, AppRequest request,
                              std::chrono::milliseconds patience = kHandOverPatience);

/// What a start does about the session's instance: `lock` when it is the first; else
/// none and the code the start ends with, 0 once the running program took `request`, 1
/// when it did not, or when the lock could be neither taken nor found held a few times
/// running (a failing system), which is not asked for without end.
struct InstanceClaim {
  std::unique_ptr<InstanceLock> lock;
  int exit_code = 0;
};
InstanceClaim claim_instance(const std::string& app_id, AppRequest request,
                             std::chrono::milliseconds patience = kHandOverPatience);

}  // namespace sonvale::win32
