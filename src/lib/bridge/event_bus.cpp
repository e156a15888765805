/*
 * Hands each event to the page sink on the emitting thread, then queues the matching listeners on
 * a one-thread pool. The lock covers only the bookkeeping, so a sink or listener may itself listen
 * or emit.
 */
#include "bridge/event_bus.hpp"

#include <future>
#include <memory>
#include <vector>

namespace sonvale {

EventBus::EventBus() = default;

EventBus::ListenerId EventBus::listen(std::string event, Listener listener) {
  std::lock_guard lock(mutex_);
  const ListenerId id = next_id_++;
  listeners_.emplace(id, Entry{std::move(event), std::make_shared<Listener>(std::move(listener))});
  return id;
}

void EventBus::unlisten(ListenerId id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

void EventBus::set_page_sink(PageSink sink) {
  std::lock_guard lock(mutex_);
  page_sink_ = std::move(sink);
}

void EventBus::emit(const std::string& event, const std::string& payload_json) {
  // Shared pointers keep a listener alive for a queued delivery; one removed by unlisten in the
  // meantime still runs.
  std::vector<std::shared_ptr<Listener>> targets;
  PageSink sink;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, entry] : listeners_)
      if (entry.event == event) targets.push_back(entry.listener);
    sink = page_sink_;
  }
  if (sink) sink(event, payload_json);
  if (targets.empty()) return;
  delivery_.post([targets = std::move(targets), payload_json] {
    for (const auto& listener : targets) (*listener)(payload_json);
  });
}

// Relies on the single delivery thread taking tasks in order; called from a listener, it would
// wait for itself forever.
void EventBus::flush() {
  std::promise<void> done;
  auto future = done.get_future();
  delivery_.post([&done] { done.set_value(); });
  future.wait();
}

}  // namespace sonvale
