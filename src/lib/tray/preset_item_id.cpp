#include "tray/preset_item_id.hpp"

#include <charconv>

#include "tray/tray_texts.hpp"

namespace sonvale {

std::string preset_item_id(std::size_t index) { return tray_text::kPresetIdPrefix + std::to_string(index); }

std::optional<std::size_t> parse_preset_item_id(std::string_view id) {
  const std::string_view prefix = tray_text::kPresetIdPrefix;
  if (!id.starts_with(prefix)) return std::nullopt;
  std::string_view number = id.substr(prefix.size());
  // from_chars reads no sign at all, so the one allowed "+" goes first; it stops at the
  // first non-digit (caught by the end check) and reports numbers past the machine word.
  if (number.starts_with('+')) number.remove_prefix(1);
  if (number.empty()) return std::nullopt;
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

}  // namespace sonvale
