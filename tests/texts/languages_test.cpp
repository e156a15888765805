// The system's preferred languages as gettext reads them, and the language they choose.
#include "texts/languages.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace sonvale {
namespace {

using Strings = std::vector<std::string>;

// Each case passes its own small environment, so the variables of the test process play no part.
// The locale is the first of LC_ALL, LC_MESSAGES and LANG that is not empty, or "C" when none is.
// Entries of LANGUAGE go in front of it, but only when that locale names a language.
TEST(Languages, TheEnvironmentIsReadAsGettextReadsIt) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    Strings expected;
  };
  for (const Case& c : std::vector<Case>{
           {"nothing set: the C locale", {}, {"C"}},
           {"LANG alone", {{"LANG", "en_US.UTF-8"}}, {"en_US.UTF-8"}},
           {"LC_MESSAGES before LANG", {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, {"zh_CN.UTF-8"}},
           {"LC_ALL before both",
            {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "de_DE.UTF-8"}, {"LC_ALL", "fr_FR.UTF-8"}},
            {"fr_FR.UTF-8"}},
           {"an empty variable counts as unset", {{"LC_ALL", ""}, {"LANG", "de_DE.UTF-8"}}, {"de_DE.UTF-8"}},
           {"LANGUAGE first, its empty entries passed over",
            {{"LANGUAGE", "fr:::en_GB:"}, {"LANG", "zh_CN.UTF-8"}},
            {"fr", "en_GB", "zh_CN.UTF-8"}},
           {"LANGUAGE ignored in the C locale", {{"LANGUAGE", "en"}, {"LANG", "C"}}, {"C"}},
           {"LANGUAGE ignored in the POSIX locale", {{"LANGUAGE", "en"}, {"LC_ALL", "POSIX"}}, {"POSIX"}},
           {"LANGUAGE ignored in C.UTF-8", {{"LANGUAGE", "en"}, {"LANG", "C.UTF-8"}}, {"C.UTF-8"}},
           {"LANGUAGE ignored without any locale", {{"LANGUAGE", "en"}}, {"C"}},
           {"LANGUAGE honoured when LC_ALL names a language, even over LANG=C",
            {{"LANGUAGE", "zh_TW"}, {"LC_ALL", "en_US.UTF-8"}, {"LANG", "C"}},
            {"zh_TW", "en_US.UTF-8"}},
           {"an empty LANGUAGE", {{"LANGUAGE", ""}, {"LANG", "ja_JP.UTF-8"}}, {"ja_JP.UTF-8"}},
       }) {
    // Answers as getenv does: nullptr for a missing name, and "" for one that is set but empty, so
    // both kinds of unset variable are tried. The pointer leads into the case's map, which
    // outlives the call.
    const auto get = [&](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(languages_from_environment(get), c.expected) << c.what;
  }
}

// The first entry that is not blank decides: {"fr", "zh_CN.UTF-8"} gives English although Chinese
// follows. The language part is compared whole and without regard to case, so "ZH_tw" is Chinese
// and "zhx" is not.
TEST(Languages, ChineseFirstOrNoLanguageNamedGivesChineseAndAnyOtherEnglish) {
  struct Case {
    Strings preferred;
    Language expected;
  };
  for (const Case& c : std::vector<Case>{
           {{}, Language::zh},
           {{"C"}, Language::zh},
           {{"POSIX"}, Language::zh},
           {{"C.UTF-8"}, Language::zh},
           {{"zh_CN.UTF-8"}, Language::zh},
           {{"zh-Hant-TW", "en-US"}, Language::zh},
           {{"ZH_tw"}, Language::zh},
           {{"", " ", "zh"}, Language::zh},
           {{"en_US.UTF-8"}, Language::en},
           {{"fr", "zh_CN.UTF-8"}, Language::en},
           {{"ja-JP"}, Language::en},
           {{"zhx"}, Language::en},
           {{"cy_GB"}, Language::en},
       }) {
    // The brackets keep blank entries visible in a failure: {"", " ", "zh"} is shown as [][ ][zh].
    std::string shown;
    for (const auto& entry : c.preferred) shown += "[" + entry + "]";
    EXPECT_EQ(language_for(c.preferred), c.expected) << shown;
  }
}

TEST(Languages, ThePageNamesItsLanguageInAJsonString) {
  EXPECT_EQ(parse_language_payload(R"("zh")"), Language::zh);
  EXPECT_EQ(parse_language_payload(R"("en")"), Language::en);
  // Bare zh is not JSON, "EN" differs in case, an array is not a string, and text after the string
  // spoils it. Each gives nullopt and not a default language.
  for (const char* other : {R"("fr")", "zh", R"("EN")", "null", "", R"(["en"])", R"("en" x)"})
    EXPECT_EQ(parse_language_payload(other), std::nullopt) << other;
  EXPECT_EQ(language_code(Language::en), "en");
  EXPECT_EQ(language_code(Language::zh), "zh");
}

TEST(Languages, TheListReachesThePageAsAJsonArray) {
  EXPECT_EQ(languages_json(Strings{"zh-CN", "en-US"}), R"(["zh-CN","en-US"])");
  EXPECT_EQ(languages_json(Strings{}), "[]");
  // The byte 0xFF cannot occur in UTF-8. It has to come out as U+FFFD (EF BF BD), so that the page
  // still gets valid JSON.
  EXPECT_EQ(languages_json(Strings{"a\"b", "\xff"}), "[\"a\\\"b\",\"\xef\xbf\xbd\"]");
}

// The system's own answer: on Windows its UI languages, elsewhere this process's
// environment. Either way at least one entry, none blank.
TEST(Languages, TheSystemNamesAtLeastOneLanguage) {
  const Strings languages = system_languages();
  // Asserted, because with an empty list the loop below would pass without checking anything.
  ASSERT_FALSE(languages.empty());
  for (const auto& entry : languages) EXPECT_FALSE(entry.empty());
}

}  // namespace
}  // namespace sonvale
