/*
 * Checks how a window's size and place are read from stored JSON and kept between runs. The table
 * test feeds single values to the reader, while the others go through the placement memory and a
 * store registry on a temporary folder. A placement is remembered first, then saved, and reaches
 * the disk at the latest when the registry is destroyed.
 */
#include "app/window_placement.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "temp_dir.hpp"

namespace sonvale {
namespace {

// The cases below rely on 800 by 600 as the size to fall back to and 420 by 400 as the smallest
// size.
const WindowSpec kSpec{"main", "Sonvale 环境音", 800, 600, true, 420, 400};

TEST(WindowPlacement, WhatIsStoredIsTakenWithinTheLimitsAndTheRestFallsBack) {
  struct Case {
    const char* stored;
    WindowPlacement expected;
  };
  // Too small is raised to the minimum, but too large drops the size as a whole: 99999 by 700
  // gives 800 by 600, not 800 by 700. A negative place such as y -20 is kept, and a number with a
  // fraction or in quotes counts as missing.
  for (const Case& c : {
           Case{"null", {800, 600, std::nullopt, std::nullopt, false}},
           Case{R"({"width":1000,"height":700,"x":40,"y":-20,"maximised":true})", {1000, 700, 40, -20, true}},
           // Smaller than every control needs, and larger than any screen.
           Case{R"({"width":100,"height":100})", {420, 400, std::nullopt, std::nullopt, false}},
           Case{R"({"width":99999,"height":700})", {800, 600, std::nullopt, std::nullopt, false}},
           // Half a size or half a place is none.
           Case{R"({"width":1000,"x":40})", {800, 600, std::nullopt, std::nullopt, false}},
           Case{R"({"width":"1000","height":700.5,"x":40,"y":null,"maximised":"yes"})", {800, 600, std::nullopt, std::nullopt, false}},
           Case{R"([1000,700])", {800, 600, std::nullopt, std::nullopt, false}},
       }) {
    SCOPED_TRACE(c.stored);
    const OrderedJson stored = OrderedJson::parse(c.stored);
    // A stored null is passed as no value at all, which covers the first start.
    EXPECT_EQ(read_window_placement(stored.is_null() ? std::nullopt : std::optional(stored), kSpec), c.expected);
  }
}

TEST(WindowPlacement, IsKeptInTheDataFolderUnderTheWindowsLabel) {
  testing::TempDir data;
  {
    StoreRegistry stores(data.path());
    WindowPlacementMemory memory(stores, kSpec);
    EXPECT_EQ(memory.initial(), (WindowPlacement{800, 600, std::nullopt, std::nullopt, false}));
    memory.remember({1000, 700, 40, 50, false});
    // The later placement replaces the earlier one entirely, so x 40 and y 50 must not show up in
    // the file.
    memory.remember({1024, 768, std::nullopt, std::nullopt, true});
    memory.save();
  }  // the registry finishes its saves
  std::ifstream file(data.path() / "window.json");
  EXPECT_EQ(OrderedJson::parse(file).dump(), R"({"main":{"width":1024,"height":768,"maximised":true}})");
  // A fresh registry has to read the file again, so this proves the round trip through the disk.
  StoreRegistry stores(data.path());
  EXPECT_EQ(WindowPlacementMemory(stores, kSpec).initial(), (WindowPlacement{1024, 768, std::nullopt, std::nullopt, true}));
}

TEST(WindowPlacement, AFileThatCannotBeReadOpensTheWindowAsSpecified) {
  testing::TempDir data;
  // A non-empty folder under the file's name makes both reading and writing fail.
  std::filesystem::create_directories(data.path() / "window.json" / "in-the-way");
  StoreRegistry stores(data.path());
  WindowPlacementMemory memory(stores, kSpec);
  EXPECT_EQ(memory.initial(), (WindowPlacement{800, 600, std::nullopt, std::nullopt, false}));
  memory.remember({1000, 700, 40, 50, false});
  memory.save();  // nothing to write to
  EXPECT_TRUE(std::filesystem::is_directory(data.path() / "window.json"));
}

}  // namespace
}  // namespace sonvale
