/*
 * Checks that percent escapes become raw bytes while broken ones stay as they were, and that bytes
 * which are not valid UTF-8 are replaced.
 */
#include "serving/percent_decode.hpp"

#include <gtest/gtest.h>

using namespace sonvale;

TEST(PercentDecode, DecodesEscapesAndLeavesBrokenOnes) {
  const struct {
    const char* input;
    const char* output;
  } cases[] = {
      {"a%20b", "a b"},
      {"%E7%8E%AF", "\xE7\x8E\xAF"},
      {"%2e%2E%2f", "../"},
      {"100%", "100%"},
      {"%zz", "%zz"},
      {"%4", "%4"},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_decode_bytes(c.input), c.output) << c.input;
}

TEST(PercentDecode, InvalidUtf8BecomesReplacementCharacters) {
  // The three UTF-8 bytes of U+FFFD, the replacement character.
  const std::string fffd = "\xEF\xBF\xBD";
  EXPECT_EQ(to_valid_utf8("ok \xE7\x8E\xAF"), "ok \xE7\x8E\xAF");
  // The literal is split because "\xFFb" would be read as one longer hex escape.
  EXPECT_EQ(to_valid_utf8("a\xFF" "b"), "a" + fffd + "b");
  EXPECT_EQ(to_valid_utf8("\x80\x80"), fffd + fffd);                 // two stray continuation bytes
  EXPECT_EQ(to_valid_utf8("\xE7\x8E" "x"), fffd + "x");             // truncated sequence: one replacement
  EXPECT_EQ(to_valid_utf8("\xED\xA0\x80"), fffd + fffd + fffd);     // a surrogate is not UTF-8
}
