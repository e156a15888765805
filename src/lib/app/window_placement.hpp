#pragma once
// The main window's size and place, kept across restarts in the data directory.
#include <optional>
#include <string_view>

#include "app/app_setup.hpp"
#include "storage/json_store.hpp"

namespace sonvale {

/// Where and how large a window is, in logical pixels; the size is the inner one, the
/// frame left out.
struct WindowPlacement {
  int width = 0;
  int height = 0;
  /// The frame's top-left corner on the screen; none where the desktop does not let a
  /// program place its windows (or tell where they are).
  std::optional<int> x, y;
  bool maximised = false;
  bool operator==(const WindowPlacement&) const = default;
};

/// The store file, in the data directory, that keeps each window's placement under its label.
inline constexpr std::string_view kWindowPlacementStore = "window.json";

/// The placement a window opens with, from the stored JSON: the size raised to at least
/// the window's minimum and capped at a sane largest, the position only when both
/// coordinates are stored; the size the window is made with wherever nothing usable is stored.
WindowPlacement read_window_placement(const std::optional<OrderedJson>& stored, const WindowSpec& spec);

/// The JSON kept for a placement: {"width","height","x","y","maximised"}, x and y only when known.
OrderedJson window_placement_json(const WindowPlacement& placement);

/// Keeps one window's placement in kWindowPlacementStore. A store that cannot be read
/// gives the placement the window is made with and keeps nothing.
class WindowPlacementMemory {
 public:
  WindowPlacementMemory(StoreRegistry& stores, const WindowSpec& spec);

  /// What the window opens with.
  const WindowPlacement& initial() const { return initial_; }

  /// Takes the window's placement now; it reaches the disk with the next `save` (and
  /// with the stores written at exit).
  void remember(const WindowPlacement& placement);

  /// Writes what was remembered, on the stores' writer thread.
  void save();

 private:
  StoreRegistry& stores_;
  std::string label_;
  std::shared_ptr<JsonStore> store_;
  WindowPlacement initial_;
};

}  // namespace sonvale
