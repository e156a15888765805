#pragma once
// The tray icon's pixels in the forms desktops ask for.
#include <cstdint>
#include <vector>

#include "tray/tray_backend.hpp"

namespace sonvale {

/// Pixels as 32-bit ARGB words in network byte order (A, R, G, B bytes per pixel), the
/// form of a StatusNotifierItem icon pixmap.
std::vector<std::uint8_t> to_argb32_network_order(const RgbaImage& image);

}  // namespace sonvale
