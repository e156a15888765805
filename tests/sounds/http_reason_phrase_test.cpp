/*
 * Checks that status codes map to their standard phrases and that 306, 599 and 0 share one
 * placeholder, so an odd code still yields a text.
 */
#include "sounds/http_reason_phrase.hpp"

#include <gtest/gtest.h>

namespace sonvale {
namespace {

TEST(HttpReasonPhrase, StandardCodesAndTheRest) {
  const std::pair<long, const char*> cases[] = {
      {200, "OK"},          {302, "Found"},           {404, "Not Found"}, {429, "Too Many Requests"},
      {503, "Service Unavailable"}, {599, "<unknown status code>"}, {306, "<unknown status code>"},
      {0, "<unknown status code>"},
  };
  for (const auto& [code, phrase] : cases) EXPECT_EQ(http_reason_phrase(code), phrase) << code;
}

}  // namespace
}  // namespace sonvale
