#include "single_instance.hpp"

#include <gtest/gtest.h>
#include <windows.h>
#include <sddl.h>

#include <chrono>
#include <future>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "main_thread.hpp"

using namespace sonvale;
using namespace sonvale::win32;

namespace {

// A name of its own for each test: the lock is the session's.
std::string unique_app_id() { return "org.sonvale.Test" + std::to_string(std::random_device{}()); }

// This process's user as the system writes a SID ("S-1-5-21-...").
std::wstring own_sid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  unsigned char buffer[256];
  DWORD size = 0;
  std::wstring text;
  LPWSTR sid = nullptr;
  if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid)) {
    text = sid;
    LocalFree(sid);
  }
  CloseHandle(token);
  return text;
}

// A mutex of the lock's name that this process may not open, as an elevated start's or
// another account's is: owned by the system account and open to it alone. Null when
// this process cannot make one (Windows lets no ordinary process name another owner).
HANDLE foreign_lock(const std::string& app_id) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:SYD:(A;;GA;;;SY)", SDDL_REVISION_1, &descriptor,
                                                            nullptr))
    return nullptr;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  HANDLE mutex = CreateMutexW(&attributes, FALSE, instance_mutex_name(app_id).c_str());
  LocalFree(descriptor);
  return mutex;
}

// claim_instance on a thread of its own, given `limit` to end: none when it did not,
// and the thread is left to its end.
std::optional<InstanceClaim> claim_within(const std::string& app_id, std::chrono::milliseconds patience,
                                          std::chrono::seconds limit) {
  auto task = std::make_shared<std::packaged_task<InstanceClaim()>>(
      [app_id, patience] { return claim_instance(app_id, AppRequest::ShowWindow, patience); });
  std::future<InstanceClaim> claim = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  if (claim.wait_for(limit) != std::future_status::ready) return std::nullopt;
  return claim.get();
}

}  // namespace

TEST(SingleInstance, TheLastActionOptionCounts) {
  const struct {
    std::vector<std::wstring> arguments;
    std::optional<AppRequest> request;
  } cases[] = {
      {{}, std::nullopt},
      {{L"--verbose"}, std::nullopt},
      {{L"--show-window"}, AppRequest::ShowWindow},
      {{L"--play-pause"}, AppRequest::TogglePlay},
      {{L"--play-pause", L"--show-window"}, AppRequest::ShowWindow},
  };
  for (const auto& c : cases) EXPECT_EQ(requested_action(c.arguments), c.request);
}

TEST(SingleInstance, ALaterStartHandsItsRequestToTheFirst) {
  init_main_thread();
  const std::string app_id = unique_app_id();
  auto first = InstanceLock::acquire(app_id);
  ASSERT_TRUE(first);
  // The lock is held by first, so a second attempt under the same name comes back empty.
  EXPECT_FALSE(InstanceLock::acquire(app_id));

  std::vector<AppRequest> received;
  first->listen([&](AppRequest request) { received.push_back(request); });
  // This must return before the loop runs, since the same thread drains it later; the requests are
  // looked at only after that.
  EXPECT_EQ(hand_over(app_id, AppRequest::TogglePlay), true);
  EXPECT_EQ(hand_over(app_id, AppRequest::ShowWindow), true);
  drain_main_loop();
  EXPECT_EQ(received, (std::vector<AppRequest>{AppRequest::TogglePlay, AppRequest::ShowWindow}));

  // Once the first has ended, a later start finds nobody and may become the first.
  first.reset();
  // No value means that nobody was listening, as opposed to true for a request handed over.
  EXPECT_EQ(hand_over(app_id, AppRequest::ShowWindow), std::nullopt);
  EXPECT_TRUE(InstanceLock::acquire(app_id));
}

TEST(SingleInstance, TheLockIsTheUsersOwnInItsSession) {
  const std::wstring sid = own_sid();
  ASSERT_EQ(sid.rfind(L"S-1-", 0), 0u) << "this process's SID cannot be read";
  const std::wstring name = instance_mutex_name("org.sonvale.Sonvale");
  EXPECT_EQ(name.rfind(L"Local\\org.sonvale.Sonvale", 0), 0u);
  EXPECT_NE(name.find(sid), std::wstring::npos) << "another user's program would share the lock";
}

// A lock this process may not open is another program's all the same: a start neither
// takes it nor treats it as free, and ends once its holder does not answer.
TEST(SingleInstance, ALockThatCannotBeOpenedCountsAsHeld) {
  using namespace std::chrono_literals;
  const std::string app_id = unique_app_id();
  HANDLE foreign = foreign_lock(app_id);
  if (!foreign) {
    GTEST_SKIP() << "this system lets no ordinary process make a mutex owned by another account (error "
                 << GetLastError() << ")";
  }
  if (HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, instance_mutex_name(app_id).c_str())) {
    CloseHandle(opened);
    CloseHandle(foreign);
    GTEST_SKIP() << "this system lets the process open a mutex its DACL does not grant it";
  }
  EXPECT_FALSE(InstanceLock::acquire(app_id));
  EXPECT_EQ(hand_over(app_id, AppRequest::ShowWindow, 200ms), false);
  const auto claim = claim_within(app_id, 200ms, 10s);
  ASSERT_TRUE(claim) << "the start kept asking for the lock";
  EXPECT_FALSE(claim->lock);
  EXPECT_EQ(claim->exit_code, 1);

  // Once it is let go, the lock is this start's.
  CloseHandle(foreign);
  EXPECT_TRUE(claim_instance(app_id, AppRequest::ShowWindow).lock);
}

// Where the lock's name is taken by something that is no mutex, the lock can be neither
// taken nor found held: the start gives up after a few tries instead of spinning.
TEST(SingleInstance, AStartThatCannotTellWhetherTheProgramRunsEnds) {
  using namespace std::chrono_literals;
  const std::string app_id = unique_app_id();
  HANDLE squatter = CreateEventW(nullptr, FALSE, FALSE, instance_mutex_name(app_id).c_str());
  ASSERT_TRUE(squatter) << GetLastError();
  const auto claim = claim_within(app_id, 200ms, 10s);
  ASSERT_TRUE(claim) << "the start kept asking for the lock";
  EXPECT_FALSE(claim->lock);
  EXPECT_EQ(claim->exit_code, 1);
  CloseHandle(squatter);
}
