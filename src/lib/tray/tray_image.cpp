/*
 * Moves each pixel's alpha byte from last to first and keeps the colour order.
 */
#include "tray/tray_image.hpp"


namespace sonvale {

std::vector<std::uint8_t> to_argb32_network_order(const RgbaImage& image) {
  const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
  std::vector<std::uint8_t> out(count * 4);
  // Pixels missing from a short buffer stay zero, fully transparent; surplus bytes are ignored.
  for (std::size_t i = 0; i < count && i * 4 + 3 < image.pixels.size(); ++i) {
    const auto* rgba = &image.pixels[i * 4];
    out[i * 4 + 0] = rgba[3];
    out[i * 4 + 1] = rgba[0];
    out[i * 4 + 2] = rgba[1];
    out[i * 4 + 3] = rgba[2];
  }
  return out;
}

}  // namespace sonvale
