/*
 * Checks where resolve_data_dir places an application's folder, with the environment passed in as
 * a lookup function instead of being changed for the process. On Windows the result is compared
 * with the real APPDATA; elsewhere it depends on the made-up variables alone.
 */
#include "storage/data_dir.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace sonvale;

namespace {
// The lambda holds its own copy of the map, so the lookup stays valid after this call. A missing
// name gives nullopt, which differs from a variable set to "".
EnvLookup env_of(std::map<std::string, std::string> values) {
  return [values](const char* name) -> std::optional<std::string> {
    if (auto it = values.find(name); it != values.end()) return it->second;
    return std::nullopt;
  };
}
}  // namespace

#ifdef _WIN32

TEST(DataDir, IsTheRoamingApplicationDataFolderInWindowsForm) {
  // The environment of the base-directory rules means nothing here.
  const auto dir = resolve_data_dir("org.x.App", env_of({{"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}}));
  ASSERT_TRUE(dir);
  const auto appdata = process_env("APPDATA");  // the same folder, as Windows tells programs
  ASSERT_TRUE(appdata);
  EXPECT_EQ(*dir, std::filesystem::path(*appdata) / "org.x.App");
  EXPECT_TRUE(dir->is_absolute());
  EXPECT_EQ(dir->native().find(L'/'), std::wstring::npos) << dir->string();
}

#else

TEST(DataDir, FollowsTheBaseDirectoryRules) {
  EXPECT_EQ(resolve_data_dir("org.x.App", env_of({{"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}})), "/d/org.x.App");
  EXPECT_EQ(resolve_data_dir("org.x.App", env_of({{"HOME", "/h"}})), "/h/.local/share/org.x.App");
  EXPECT_EQ(resolve_data_dir("org.x.App", env_of({{"XDG_DATA_HOME", ""}, {"HOME", "/h"}})), "/h/.local/share/org.x.App");
  // A relative value is passed over like an empty one: "rel" leads to the folder under /h, not to
  // rel/org.x.App.
  EXPECT_EQ(resolve_data_dir("org.x.App", env_of({{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}})), "/h/.local/share/org.x.App");
  EXPECT_FALSE(resolve_data_dir("org.x.App", env_of({})).has_value());
  EXPECT_FALSE(resolve_data_dir("org.x.App", env_of({{"HOME", "relative"}})).has_value());
}

#endif
