/*
 * Checks the bus that carries named events with JSON text as payload to host listeners and to the
 * page. Emitting returns before delivery, which happens on another thread, so the tests flush or
 * wait on a future before they look at the results. Listeners are picked by event name, whereas
 * the page sink is given the events as name and payload.
 */
#include "bridge/event_bus.hpp"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace sonvale;

TEST(EventBus, DeliversToListenersOfTheNameInOrderOffTheEmittingThread) {
  EventBus bus;
  std::mutex mutex;
  std::vector<std::string> seen;
  std::thread::id listener_thread;
  bus.listen("ui://playing", [&](const std::string& payload) {
    std::lock_guard lock(mutex);
    listener_thread = std::this_thread::get_id();
    seen.push_back(payload);
  });
  bus.listen("ui://volume", [&](const std::string&) { ADD_FAILURE() << "wrong event"; });
  std::vector<std::pair<std::string, std::string>> to_page;
  bus.set_page_sink([&](const std::string& event, const std::string& payload) { to_page.emplace_back(event, payload); });

  // Alternating payloads make a swapped or lost event visible: even numbers send false, odd ones
  // true, so entry 1 must be true.
  for (int i = 0; i < 100; ++i) bus.emit("ui://playing", i % 2 ? "true" : "false");
  // The flush waits for the deliveries, which is why the lists can be read below without the lock.
  bus.flush();
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i % 2 ? "true" : "false");
  EXPECT_NE(listener_thread, std::this_thread::get_id());
  ASSERT_EQ(to_page.size(), 100u);
  EXPECT_EQ(to_page[1], std::make_pair(std::string("ui://playing"), std::string("true")));
}

TEST(EventBus, UnlistenStopsDelivery) {
  EventBus bus;
  int calls = 0;
  const auto id = bus.listen("tray://set_volume", [&](const std::string&) { ++calls; });
  bus.emit("tray://set_volume", "0");
  // Without this flush the first event might still be queued when the listener goes, and the count
  // could be 0.
  bus.flush();
  bus.unlisten(id);
  bus.emit("tray://set_volume", "0.5");
  bus.flush();
  EXPECT_EQ(calls, 1);
}

TEST(EventBus, AListenerMayEmitAndListenWithoutDeadlock) {
  EventBus bus;
  std::promise<std::string> pong;
  bus.listen("test://pong", [&](const std::string& payload) { pong.set_value(payload); });
  bus.listen("test://ping", [&](const std::string& payload) {
    // Both calls come from inside a delivery, so the bus must not hold a lock they need while it
    // runs a listener.
    bus.listen("other", [](const std::string&) {});
    bus.emit("test://pong", payload);
  });
  bus.emit("test://ping", "{\"a\":1}");
  EXPECT_EQ(pong.get_future().get(), "{\"a\":1}");
}
