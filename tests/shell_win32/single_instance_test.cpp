/*
 * Checks how command line options become an AppRequest and how a second start passes its request
 * to the instance that holds the lock. Both starts are played by this one process, on the thread
 * that also runs the main loop.
 */
#include "single_instance.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "main_thread.hpp"

using namespace sonvale;
using namespace sonvale::win32;

namespace {

// A name of its own for each test: the lock is the session's.
std::string unique_app_id() { return "org.sonvale.Test" + std::to_string(std::random_device{}()); }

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
