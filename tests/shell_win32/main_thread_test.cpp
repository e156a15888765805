/*
 * Checks that tasks posted from another thread run on the main loop in posting order, and that
 * run_on_main does not wait when already there.
 */
#include "main_thread.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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
