/*
 * Pins down which menu item ids count as preset indexes, and that an id made from an index reads
 * back as the same number.
 */
#include "tray/preset_item_id.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace sonvale {
namespace {

// One plus sign and leading zeros are accepted, so preset_+3 gives 3 and preset_007 gives 7. The
// prefix has to match exactly, and what follows has to be digits to the end.
TEST(PresetItemId, ReadsOnlyPlainDecimalIndexes) {
  const std::string max = std::to_string(std::numeric_limits<std::size_t>::max());
  // Appending a 0 to max overflows whatever the width of size_t; 18446744073709551616 is 2^64, one
  // past the largest 64-bit value.
  const std::vector<std::pair<std::string, std::optional<std::size_t>>> cases = {
      {"preset_0", 0},
      {"preset_12", 12},
      {"preset_+3", 3},
      {"preset_007", 7},
      {"preset_" + max, std::numeric_limits<std::size_t>::max()},
      {"preset_" + max + "0", std::nullopt},  // past the machine word
      {"preset_18446744073709551616", std::nullopt},
      {"preset_", std::nullopt},
      {"preset_+", std::nullopt},
      {"preset_++1", std::nullopt},
      {"preset_-1", std::nullopt},
      {"preset_ 1", std::nullopt},
      {"preset_1 ", std::nullopt},
      {"preset_1a", std::nullopt},
      {"preset_0x1", std::nullopt},
      {"preset_١", std::nullopt},  // a non-ASCII digit
      {"preset_empty_hint", std::nullopt},
      {"Preset_1", std::nullopt},
      {"preset1", std::nullopt},
  };
  for (const auto& [id, expected] : cases) EXPECT_EQ(parse_preset_item_id(id), expected) << id;
}

TEST(PresetItemId, MakesIdsThatReadBack) {
  EXPECT_EQ(preset_item_id(0), "preset_0");
  EXPECT_EQ(preset_item_id(41), "preset_41");
  EXPECT_EQ(parse_preset_item_id(preset_item_id(41)), 41u);
}

}  // namespace
}  // namespace sonvale
