#include "page_standin.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "main_thread.hpp"

namespace sonvale::win32 {
namespace {

class PageStandIn final : public PageView {
 public:
  explicit PageStandIn(PageViewOptions options) : options_(std::move(options)) {
    // The reader lives as long as the process: standard input may never end.
    std::thread([alive = alive_, on_message = options_.on_page_message] {
      std::string line;
      while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        post_to_main([alive, on_message, line] {
          if (*alive && on_message) on_message(line);
        });
      }
    }).detach();
  }
  ~PageStandIn() override { *alive_ = false; }

  void load_document() override { write(R"({"standin":"document"})"); }
  void deliver(const std::string& message_json) override { write(message_json); }
  void place(RECT, bool) override {}
  void take_focus() override {}
  void parent_moved() override { write(R"({"standin":"moved"})"); }

 private:
  void write(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

  PageViewOptions options_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

bool page_standin_requested() {
  const char* value = std::getenv("SONVALE_PAGE_STANDIN");
  return value && std::strcmp(value, "stdio") == 0;
}

std::unique_ptr<PageView> make_page_standin(PageViewOptions options) {
  return std::make_unique<PageStandIn>(std::move(options));
}

}  // namespace sonvale::win32
