#include "storage/data_dir.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace sonvale;

namespace {
EnvLookup env_of(std::map<std::string, std::string> values) {
  return [values](const char* name) -> std::optional<std::string> {
    if (auto it = values.find(name); it != values.end()) return it->second;
    return std::nullopt;
  };
}
}  // namespace

TEST(DataDir, FollowsTheBaseDirectoryRules) {
  EXPECT_EQ(resolve_data_dir("org.x.App", env_of({{"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}})), "/d/org.x.App");
  EXPECT_EQ(resolve_data_dir("org.x.App", env_of({{"HOME", "/h"}})), "/h/.local/share/org.x.App");
  EXPECT_EQ(resolve_data_dir("org.x.App", env_of({{"XDG_DATA_HOME", ""}, {"HOME", "/h"}})), "/h/.local/share/org.x.App");
  EXPECT_EQ(resolve_data_dir("org.x.App", env_of({{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}})), "/h/.local/share/org.x.App");
  EXPECT_FALSE(resolve_data_dir("org.x.App", env_of({})).has_value());
  EXPECT_FALSE(resolve_data_dir("org.x.App", env_of({{"HOME", "relative"}})).has_value());
}
