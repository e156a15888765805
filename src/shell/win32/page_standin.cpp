/*
 * Plays the page's part over standard input and output. A detached thread reads lines, sorts them
 * into file lists and messages, and posts each to the event loop, where the options' callbacks run
 * in the order read. Calls from the shell go the other way, as one flushed line each.
 */
#include "page_standin.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <thread>

#include <nlohmann/json.hpp>

#include "main_thread.hpp"
#include "wide_text.hpp"

namespace sonvale::win32 {
namespace {

// The files of a line {"standin":"files","paths":[…]} (UTF-8 paths); none for a message.
std::optional<std::vector<std::filesystem::path>> handed_files(const std::string& line) {
  // With exceptions off, text that is not JSON parses to a discarded value, fails `is_object` and
  // is passed on as an ordinary message.
  const auto json = nlohmann::json::parse(line, nullptr, false);
  if (!json.is_object() || !json.contains("standin") || json["standin"] != "files" || !json.contains("paths") ||
      !json["paths"].is_array())
    return std::nullopt;
  // An empty `paths` array still gives a list, not none, so the line is not mistaken for a
  // message.
  std::vector<std::filesystem::path> files;
  for (const auto& path : json["paths"])
    if (path.is_string()) files.emplace_back(widen(path.get<std::string>()));
  return files;
}

class PageStandIn final : public PageView {
 public:
  // The thread copies the callbacks and the flag instead of `this`, since it can outlive the view.
  explicit PageStandIn(PageViewOptions options) : options_(std::move(options)) {
    // The reader lives as long as the process: standard input may never end.
    std::thread([alive = alive_, on_message = options_.on_page_message, on_files = options_.on_page_files] {
      std::string line;
      while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (auto files = handed_files(line)) {
          post_to_main([alive, on_files, files = std::move(*files)]() mutable {
            if (*alive && on_files) on_files(std::move(files));
          });
          continue;
        }
        post_to_main([alive, on_message, line] {
          if (*alive && on_message) on_message(line);
        });
      }
    }).detach();
  }
  // The flag is a plain bool that posted tasks read on the event loop, so the view must be
  // destroyed there too.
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
    // Without the flush, a reader on a pipe could wait for a line still in the buffer.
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
