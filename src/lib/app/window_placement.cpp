/*
 * Turns a window's stored JSON into a placement that is fit to open with, and back again.
 * WindowPlacementMemory reads the store once, when it is constructed; later calls of remember
 * update the store, and save hands the writing to the registry. When the store cannot be opened,
 * store_ stays null and both calls do nothing.
 */
#include "app/window_placement.hpp"

#include <algorithm>
#include <stdexcept>

namespace sonvale {
namespace {

// Larger than any screen; a stored size beyond it is damage, not a wish.
constexpr int kLargestSide = 16384;

// Gives nothing for a missing name, a fraction such as 800.5, or a value outside -16384 to 16384;
// negative values pass, as coordinates may need them.
std::optional<int> whole_number(const OrderedJson& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  const auto value = found->get<long long>();
  if (value < -kLargestSide || value > kLargestSide) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

WindowPlacement read_window_placement(const std::optional<OrderedJson>& stored, const WindowSpec& spec) {
  WindowPlacement placement{spec.width, spec.height, std::nullopt, std::nullopt, false};
  if (stored && stored->is_object()) {
    const auto width = whole_number(*stored, "width");
    const auto height = whole_number(*stored, "height");
    // Taken as a pair: one usable side alone leaves the specified size.
    if (width && height) {
      placement.width = *width;
      placement.height = *height;
    }
    const auto x = whole_number(*stored, "x");
    const auto y = whole_number(*stored, "y");
    if (x && y) {
      placement.x = x;
      placement.y = y;
    }
    const auto maximised = stored->find("maximised");
    placement.maximised = maximised != stored->end() && maximised->is_boolean() && maximised->get<bool>();
  }
  // Needs minimums no larger than kLargestSide, as std::clamp requires. With a minimum of 400, a
  // stored 100 or -5 becomes 400; a stored 20000 never gets here, since whole_number refused it
  // and the specified size stands.
  placement.width = std::clamp(placement.width, spec.min_width, kLargestSide);
  placement.height = std::clamp(placement.height, spec.min_height, kLargestSide);
  return placement;
}

OrderedJson window_placement_json(const WindowPlacement& placement) {
  OrderedJson json{{"width", placement.width}, {"height", placement.height}};
  if (placement.x && placement.y) {
    json["x"] = *placement.x;
    json["y"] = *placement.y;
  }
  json["maximised"] = placement.maximised;
  return json;
}

WindowPlacementMemory::WindowPlacementMemory(StoreRegistry& stores, const WindowSpec& spec)
    : stores_(stores), label_(spec.label) {
  try {
    store_ = stores_.open(std::string(kWindowPlacementStore));
  } catch (const std::runtime_error&) {
    // No data directory, or a file that cannot be read: the window opens as specified.
  }
  initial_ = read_window_placement(store_ ? store_->get(label_) : std::nullopt, spec);
}

void WindowPlacementMemory::remember(const WindowPlacement& placement) {
  if (store_) store_->set(label_, window_placement_json(placement));
}

void WindowPlacementMemory::save() {
  if (store_) stores_.save_later(std::string(kWindowPlacementStore), [](std::optional<std::string>) {});
}

}  // namespace sonvale
