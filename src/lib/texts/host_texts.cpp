#include "texts/host_texts.hpp"

#include <atomic>

#include "texts/text_tables.hpp"

namespace sonvale {
namespace {

// Chinese until the program reads the system's languages: the texts of a process that
// never does (a test) are those the program had before it spoke English.
std::atomic<Language> current_language{Language::zh};

}  // namespace

Language host_language() { return current_language.load(std::memory_order_relaxed); }

void set_host_language(Language language) { current_language.store(language, std::memory_order_relaxed); }

void use_system_language() { set_host_language(language_for(system_languages())); }

std::string_view host_text(Text key, Language language) {
  const auto& table = language == Language::en ? text_tables::kEnglish : text_tables::kChinese;
  return table[static_cast<std::size_t>(key)];
}

std::string_view host_text(Text key) { return host_text(key, host_language()); }

std::string fill_text(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string text;
  text.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '0' && pattern[i + 1] <= '9' &&
        pattern[i + 2] == '}') {
      const auto index = static_cast<std::size_t>(pattern[i + 1] - '0');
      if (index < values.size()) {
        text += *(values.begin() + index);
        i += 2;
        continue;
      }
    }
    text += pattern[i];
  }
  return text;
}

}  // namespace sonvale
