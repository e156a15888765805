// Both tables of the host's texts: every key has a text in each, English is English, and
// the parts a text fills in are the same in both languages.
#include "texts/host_texts.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "speaking.hpp"

namespace sonvale {
namespace {

// Code points of the CJK ideograph blocks and their punctuation, from UTF-8.
bool has_han(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    char32_t code = byte;
    std::size_t length = 1;
    if (byte >= 0xF0) code = byte & 0x07, length = 4;
    else if (byte >= 0xE0) code = byte & 0x0F, length = 3;
    else if (byte >= 0xC0) code = byte & 0x1F, length = 2;
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    if ((code >= 0x3000 && code <= 0x303F) || (code >= 0x3400 && code <= 0x9FFF) ||
        (code >= 0xF900 && code <= 0xFAFF) || (code >= 0xFF00 && code <= 0xFFEF) || code >= 0x20000)
      return true;
  }
  return false;
}

std::multiset<std::string> placeholders(std::string_view text) {
  std::multiset<std::string> found;
  for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1))
    found.insert(std::string(text.substr(at, 3)));
  return found;
}

TEST(HostTexts, EveryKeyHasATextInBothLanguagesAndEnglishHasNoChinese) {
  for (std::size_t index = 0; index < kTextCount; ++index) {
    const auto key = static_cast<Text>(index);
    const std::string_view zh = host_text(key, Language::zh);
    const std::string_view en = host_text(key, Language::en);
    SCOPED_TRACE(std::string(zh));
    EXPECT_FALSE(zh.empty());
    EXPECT_FALSE(en.empty());
    EXPECT_FALSE(has_han(en)) << en;
    EXPECT_EQ(placeholders(zh), placeholders(en)) << en;
  }
  EXPECT_TRUE(has_han("（"));
  EXPECT_FALSE(has_han("Café – “quoted” ©"));
}

// The Chinese texts are those the program had before it spoke English.
TEST(HostTexts, ChineseUntilTheProgramSaysOtherwiseAndThenTheLanguageSet) {
  EXPECT_EQ(host_language(), Language::zh);
  EXPECT_EQ(host_text(Text::tray_play_pause), "播放/暂停");
  {
    testing::Speaking english(Language::en);
    EXPECT_EQ(host_text(Text::tray_play_pause), "Play/Pause");
    EXPECT_EQ(host_text(Text::my_sound_not_audio, {"rain.txt"}), "Not an audio file: rain.txt");
  }
  EXPECT_EQ(host_text(Text::my_sound_not_audio, {"rain.txt"}), "不是音频文件：rain.txt");
}

TEST(HostTexts, FillingPutsEachValueInItsPlaceOnce) {
  struct Case {
    std::string_view pattern;
    std::string expected;
  };
  for (const Case& c : {
           Case{"{1} then {0}", "b then a"},
           Case{"{0}{0}", "aa"},
           Case{"no parts", "no parts"},
           Case{"{2} stays", "{2} stays"},
           Case{"{x} and { and {0", "{x} and { and {0"},
           Case{"tail {", "tail {"},
       }) {
    EXPECT_EQ(fill_text(c.pattern, {"a", "b"}), c.expected) << c.pattern;
  }
  // A value that looks like a part is not filled again.
  EXPECT_EQ(fill_text("{0}: {1}", {"rain {1}.mp3", "x"}), "rain {1}.mp3: x");
}

}  // namespace
}  // namespace sonvale
