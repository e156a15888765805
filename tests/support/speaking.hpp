#pragma once
// The host speaks a language for the length of a test, then the one it spoke before.
#include "texts/host_texts.hpp"

namespace sonvale::testing {

class Speaking {
 public:
  explicit Speaking(Language language) : before_(host_language()) { set_host_language(language); }
  ~Speaking() { set_host_language(before_); }
  Speaking(const Speaking&) = delete;
  Speaking& operator=(const Speaking&) = delete;

 private:
  Language before_;
};

}  // namespace sonvale::testing
