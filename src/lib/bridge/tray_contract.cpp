/*
 * Turns the JSON texts of interface events into host values, with parse errors handled as results
 * and not thrown. A malformed preset list is refused whole, while the single-value readers fall
 * back to false, none or 0.6. The functions share no state.
 */
#include "bridge/tray_contract.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace sonvale {

std::optional<UiPresetsPayload> parse_ui_presets_payload(std::string_view json_text) {
  const nlohmann::json doc = nlohmann::json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  const auto presets = doc.find("presets");
  if (presets == doc.end() || !presets->is_array()) return std::nullopt;

  UiPresetsPayload payload;
  for (const auto& item : *presets) {
    if (!item.is_object()) return std::nullopt;
    const auto id = item.find("id");
    const auto name = item.find("name");
    if (id == item.end() || !id->is_string() || name == item.end() || !name->is_string()) return std::nullopt;
    payload.presets.push_back({id->get<std::string>(), name->get<std::string>()});
  }
  // An empty string still counts as an id; only null or absence leaves selected_id unset.
  if (const auto selected = doc.find("selectedId"); selected != doc.end()) {
    if (selected->is_string())
      payload.selected_id = selected->get<std::string>();
    else if (!selected->is_null())
      return std::nullopt;
  }
  return payload;
}

// Compares bytes without parsing, so " true" with a leading space is false.
bool parse_ui_flag(std::string_view json_text) { return json_text == "true"; }

std::optional<std::string> parse_ui_preset_id(std::string_view json_text) {
  const auto value = nlohmann::json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

double parse_ui_volume(std::string_view json_text) {
  const auto value = nlohmann::json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  // Unparsable text gives a discarded value, which is no number, so it takes 0.6 too; 1.7 becomes
  // 1.0.
  return std::clamp(value.is_number() ? value.get<double>() : 0.6, 0.0, 1.0);
}

}  // namespace sonvale
