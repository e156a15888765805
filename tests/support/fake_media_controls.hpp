#pragma once
// A media-controls backend that records the views it was shown and lets the test send
// the desktop's requests.
#include <memory>
#include <mutex>
#include <vector>

#include "media_controls/media_controls_backend.hpp"

namespace sonvale::testing {

class FakeMediaBackend : public MediaControlsBackend {
 public:
  struct Record {
    std::mutex mutex;
    std::vector<MediaView> shown;
    MediaControlsHandlers handlers;
  };
  explicit FakeMediaBackend(std::shared_ptr<Record> record) : record_(std::move(record)) {}
  void publish(const MediaView& view, MediaControlsHandlers handlers) override {
    std::lock_guard lock(record_->mutex);
    record_->shown.push_back(view);
    record_->handlers = std::move(handlers);
  }
  void show(const MediaView& view) override {
    std::lock_guard lock(record_->mutex);
    record_->shown.push_back(view);
  }

 private:
  std::shared_ptr<Record> record_;
};

}  // namespace sonvale::testing
