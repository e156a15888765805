#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sonvale {

/// The menu id of the preset check item at `index`: "preset_" and the index in decimal.
std::string preset_item_id(std::size_t index);

/// The index named by a chosen menu id: "preset_" followed by an optional "+" and one or
/// more decimal digits, nothing else, small enough for an unsigned machine word.
/// None for every other id, "preset_empty_hint" included.
std::optional<std::size_t> parse_preset_item_id(std::string_view id);

}  // namespace sonvale
