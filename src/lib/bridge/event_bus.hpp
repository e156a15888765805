#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "threads/worker_pool.hpp"

namespace sonvale {

/// Named events with JSON payloads, delivered to every listener: host-side listeners
/// (run in emission order on the bus's own thread, never on the event loop) and the
/// page, through the sink the shell installs.
class EventBus {
 public:
  using Listener = std::function<void(const std::string& payload_json)>;
  using PageSink = std::function<void(const std::string& event, const std::string& payload_json)>;
  using ListenerId = std::uint64_t;

  EventBus();

  ListenerId listen(std::string event, Listener listener);
  void unlisten(ListenerId id);

  /// The shell forwards events to its document through this.
  void set_page_sink(PageSink sink);

  /// Emits to every listener of the event. `payload_json` must be valid JSON text.
  void emit(const std::string& event, const std::string& payload_json);

  /// Blocks until every event emitted so far has reached the host-side listeners.
  void flush();

 private:
  struct Entry {
    std::string event;
    std::shared_ptr<Listener> listener;
  };
  std::mutex mutex_;
  std::map<ListenerId, Entry> listeners_;
  ListenerId next_id_ = 1;
  PageSink page_sink_;
  WorkerPool delivery_{1};
};

}  // namespace sonvale
