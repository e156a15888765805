/*
 * Runs a table of addresses through the link check: http and https pass in either case, while
 * other schemes, a missing double slash, a line break and an empty text are refused.
 */
#include "bridge/link_opener.hpp"

#include <gtest/gtest.h>

using namespace sonvale;

TEST(LinkOpener, OnlyWebLinksLeaveTheApp) {
  const struct {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://example.org/page", true},
      {"HTTP://example.org", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"sonvale://localhost/index.html", false},
      {"mailto:a@example.org", false},
      {"http:example.org", false},
      {"https://example.org/\nx", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_openable_link(c.url), c.opens) << c.url;
}
