/*
 * Checks how the interface's preset list is read from JSON text. A valid payload yields the
 * presets in order and an optional selected id; anything malformed yields no value instead of a
 * partly filled one.
 */
#include "bridge/tray_contract.hpp"

#include <gtest/gtest.h>

using namespace sonvale;

TEST(UiPresetsPayload, ReadsTheListAndTheSelection) {
  // Unknown fields such as tracks and extra are ignored, and characters like the ampersand and
  // underscore in a name come through unchanged.
  const auto payload = parse_ui_presets_payload(
      R"({"presets":[{"id":"a","name":"雨夜","tracks":[{"soundId":"noise_white","volume":0.3}]},{"id":"b","name":"B & _c"}],"selectedId":"b","extra":1})");
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->presets, (std::vector<PresetItem>{{"a", "雨夜"}, {"b", "B & _c"}}));
  EXPECT_EQ(payload->selected_id, "b");
}

TEST(UiPresetsPayload, AbsentAndNullSelectionReadTheSame) {
  // Either form leaves the selection without a value, so later code has one case to handle, and an
  // empty list is valid.
  for (const char* text : {R"({"presets":[]})", R"({"presets":[],"selectedId":null})"}) {
    const auto payload = parse_ui_presets_payload(text);
    ASSERT_TRUE(payload) << text;
    EXPECT_TRUE(payload->presets.empty());
    EXPECT_FALSE(payload->selected_id.has_value()) << text;
  }
}

TEST(UiPresetsPayload, InvalidPayloadsAreRejectedAsAWhole) {
  // One bad item spoils the list: a valid preset a followed by b without a name gives nothing, not
  // just a. Text that is not JSON must not throw either.
  for (const char* text : {
           R"({"selectedId":"a"})",                             // no list
           R"({"presets":{}})",                                 // not a list
           R"({"presets":[{"id":"a","name":"A"},{"id":"b"}]})",  // an item without a name
           R"({"presets":[{"name":"A"}]})",                     // an item without an id
           R"({"presets":[{"id":1,"name":"A"}]})",              // an id that is not text
           R"({"presets":["a"]})",
           R"({"presets":[],"selectedId":5})",
           R"([])",
           R"(null)",
           R"(not json)",
           "",
       })
    EXPECT_FALSE(parse_ui_presets_payload(text).has_value()) << text;
}
