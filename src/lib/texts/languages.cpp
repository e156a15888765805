/*
 * Settles whether the host speaks Chinese or English from language tags or locale names, and
 * converts languages from and to JSON. languages_from_environment gathers the POSIX variables into
 * a list in order of preference; language_for lets the first entry that is not blank decide. Both
 * compare names by their lower-case language part.
 */
#include "texts/languages.hpp"

#include <nlohmann/json.hpp>

namespace sonvale {
namespace {

std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

// The language part of a tag or locale name: "zh" of "zh-Hant-TW", "zh_CN.UTF-8", "zh@x".
std::string primary_name(std::string_view entry) {
  return lower_ascii(entry.substr(0, entry.find_first_of("-_.@")));
}

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

bool names_no_language(std::string_view locale) {
  const std::string name = primary_name(locale);
  return name == "c" || name == "posix";
}

}  // namespace

Language language_for(std::span<const std::string> preferred) {
  for (const std::string& entry : preferred) {
    if (is_blank(entry)) continue;
    // Leading blanks must go first: " zh-TW" would otherwise yield " zh" and count as English.
    const std::string name = primary_name(entry.substr(entry.find_first_not_of(" \t")));
    // The first language named decides: "fr" before "zh" gives English.
    return name == "zh" || name == "c" || name == "posix" ? Language::zh : Language::en;
  }
  return Language::zh;
}

std::string_view language_code(Language language) { return language == Language::en ? "en" : "zh"; }

std::optional<Language> parse_language_payload(std::string_view json_text) {
  // Without exceptions, malformed JSON gives a discarded value, which is no string and so answers
  // none.
  const auto value = nlohmann::json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_string()) return std::nullopt;
  const auto& code = value.get_ref<const std::string&>();
  if (code == "zh") return Language::zh;
  if (code == "en") return Language::en;
  return std::nullopt;
}

std::string languages_json(std::span<const std::string> languages) {
  // Invalid UTF-8 is replaced in the output instead of making dump throw.
  return nlohmann::json(std::vector<std::string>(languages.begin(), languages.end()))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<std::string> languages_from_environment(const std::function<const char*(const char*)>& get) {
  const auto value = [&](const char* name) -> std::string_view {
    const char* text = get(name);
    return text ? text : "";
  };
  std::string_view locale;
  // An empty variable counts as unset, so the next one is asked.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = value(name);
    if (!locale.empty()) break;
  }
  if (locale.empty()) locale = "C";

  std::vector<std::string> languages;
  if (!names_no_language(locale)) {
    std::string_view list = value("LANGUAGE");
    while (!list.empty()) {
      const std::size_t end = list.find(':');
      const std::string_view entry = list.substr(0, end);
      if (!entry.empty()) languages.emplace_back(entry);
      // "de::en" with the locale de_DE.UTF-8 gives "de", "en", "de_DE.UTF-8": the empty entry is
      // skipped and the locale comes last.
      list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
  }
  languages.emplace_back(locale);
  return languages;
}

}  // namespace sonvale
