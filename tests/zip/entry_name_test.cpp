// The name check and the components an accepted name is unpacked to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry_path.hpp"
#include "sonvale/zip/unpack.hpp"

namespace sonvale::zip {
namespace {

TEST(EntryNameCheck, RefusesNamesThatEscapeOrCarryPrefixes) {
    using namespace std::string_literals;
    const std::pair<std::string, bool> cases[] = {
        {"sounds/rain/x.mp3", true},
        {"a/../b.wav", true},
        {"./sounds/x.mp3", true},
        {"sounds//x.mp3", true},
        {"sounds\\rain\\x.mp3", true},
        {"sounds/", true},
        {"a/b/../../c", true},
        {"..x/y", true},  // a name that merely starts with dots
        {"sounds/C:x", true},
        {"../x.wav", false},
        {"/x.wav", false},
        {"\\x.wav", false},
        {"\\\\server\\share\\x.wav", false},
        {"C:x.wav", false},
        {"c:/x.wav", false},
        {"a/../../x.wav", false},
        {"./../x.wav", false},
        {"a\\..\\..\\x.wav", false},
        {"sounds/x\0.wav"s, false},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(is_safe_entry_name(name), safe) << name;
    }
}

TEST(EntryPathComponents, CollapseSeparatorsAndResolveDots) {
    using Components = std::vector<std::string>;
    const std::pair<const char*, Components> cases[] = {
        {"sounds/rain/x.mp3", {"sounds", "rain", "x.mp3"}},
        {"./sounds/x.mp3", {"sounds", "x.mp3"}},
        {"sounds//x.mp3", {"sounds", "x.mp3"}},
        {"sounds\\rain\\x.mp3", {"sounds", "rain", "x.mp3"}},
        {"a/../b.wav", {"b.wav"}},
        {"sounds/./rain/", {"sounds", "rain"}},
        {"a/..", {}},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(entry_path_components(name), expected) << name;
    }
}

}  // namespace
}  // namespace sonvale::zip
