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

TEST(EntryNameCheck, NamesWindowsTakesForSomethingElseAreRefusedThere) {
#ifdef _WIN32
    constexpr bool on_windows = true;
#else
    constexpr bool on_windows = false;
#endif
    // On Windows these name a device, an alternate stream, or another file (trailing dots
    // and spaces are dropped); elsewhere they are plain names.
    for (const char* name : {"sounds/C:x", "sounds/CON", "sounds/nul.mp3", "sounds/Com1.wav", "sounds/lpt9",
                             "sounds/aux .wav", "sounds/COM\xC2\xB9", "sounds/a.mp3:stream", "sounds/x.mp3.",
                             "sounds/x.mp3 ", "sounds./x.mp3", "sounds/x?.mp3", "sounds/a\x01.mp3"}) {
        EXPECT_EQ(is_safe_entry_name(name), !on_windows) << name;
    }
    // Names that only resemble them are plain everywhere.
    for (const char* name : {"sounds/console.mp3", "sounds/com10.wav", "sounds/.hidden", "sounds/con-cert.mp3",
                             "sounds/x.y.mp3", "sounds/nully.wav"}) {
        EXPECT_TRUE(is_safe_entry_name(name)) << name;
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
