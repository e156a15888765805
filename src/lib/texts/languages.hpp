#pragma once
// The languages the host speaks, and how the system's preferred languages choose one.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sonvale {

enum class Language { zh, en };

/// Chinese where the first named language is Chinese, and where the system names none
/// (an empty list, or the C or POSIX locale first); English for every other language.
/// Entries are BCP 47 tags ("zh-CN") or POSIX locale names ("zh_CN.UTF-8"); blank ones
/// are passed over.
Language language_for(std::span<const std::string> preferred);

/// "zh" or "en", as the page names them.
std::string_view language_code(Language language);
/// The language of a JSON string payload "zh" or "en"; none for anything else.
std::optional<Language> parse_language_payload(std::string_view json_text);

/// The preferred languages as gettext reads them from the environment (`get` answers a
/// variable's value, or null when unset): LANGUAGE's colon-separated entries, honoured
/// only when the locale of messages is not C or POSIX, then that locale, the first
/// non-empty of LC_ALL, LC_MESSAGES and LANG. Without any of them the locale is "C".
std::vector<std::string> languages_from_environment(const std::function<const char*(const char*)>& get);

/// The languages as a JSON array of strings (faulty UTF-8 becomes U+FFFD), as the page
/// reads them from its bridge.
std::string languages_json(std::span<const std::string> languages);

/// The user's preferred languages, most wanted first: on Windows the user's UI languages
/// (BCP 47 tags); elsewhere languages_from_environment over the process's environment.
std::vector<std::string> system_languages();

}  // namespace sonvale
