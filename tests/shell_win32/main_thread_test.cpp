#include "main_thread.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace sonvale::win32;

TEST(MainThread, TasksFromOtherThreadsRunOnTheLoopInTheirOrder) {
  init_main_thread();
  std::vector<int> ran;
  std::vector<bool> on_loop;
  std::thread poster([&] {
    for (int i = 0; i < 500; ++i) post_to_main([&, i] {
      ran.push_back(i);
      on_loop.push_back(on_main_thread());
    });
  });
  // Once joined, all 500 tasks are posted, so a single drain must run them.
  poster.join();
  drain_main_loop();
  ASSERT_EQ(ran.size(), 500u);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(ran[i], i);
  EXPECT_EQ(std::count(on_loop.begin(), on_loop.end(), true), 500);

  // On the loop itself, run_on_main runs at once.
  bool now = false;
  run_on_main([&] { now = true; });
  EXPECT_TRUE(now);
}

// A task may run a loop of its own (a file dialog, a menu): tasks posted before it and
// during it run inside that loop, not once it ends.
TEST(MainThread, TasksRunWhileATaskRunsALoopOfItsOwn) {
  init_main_thread();
  std::vector<std::string> ran;
  bool inner_done = false;
  post_to_main([&] {
    ran.push_back("modal");
    std::thread poster([&] { post_to_main([&] { ran.push_back("posted during"); inner_done = true; }); });
    poster.join();
    // What a dialog's loop does, bounded so that a fault fails rather than hangs.
    const DWORD start = GetTickCount();
    while (!inner_done && GetTickCount() - start < 10000) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    ran.push_back("modal ends");
  });
  post_to_main([&] { ran.push_back("queued before"); });
  drain_main_loop();
  EXPECT_EQ(ran, (std::vector<std::string>{"modal", "queued before", "posted during", "modal ends"}));
}
