/*
 * Runs posted tasks on a fixed set of threads that share one queue; the destructor lets them empty
 * it before joining.
 */
#include "threads/worker_pool.hpp"

#include <cstdio>
#include <exception>

namespace sonvale {

WorkerPool::WorkerPool(std::size_t threads) {
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // An empty queue here means stopping_ is set, so tasks still queued at shutdown run first.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs unlocked, so a task may post another.
    try {
      task();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "sonvale: task failed: %s\n", error.what());
    }
  }
}

}  // namespace sonvale
