#include "tray_image.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sonvale {

RgbaImage draw_emblem(int size) {
  RgbaImage image{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4, 0)};
  if (size <= 0) return image;
  // A lemniscate sampled densely; each pixel's coverage falls off with its distance
  // from the nearest sample, which gives a smooth stroke without a drawing library.
  const double half = size / 2.0;
  const double reach = size * 0.44;
  const double stroke = std::max(1.0, size / 14.0);
  constexpr int kSamples = 720;
  std::vector<std::pair<double, double>> curve;
  curve.reserve(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    const double t = 2 * std::numbers::pi * i / kSamples;
    const double d = 1 + std::sin(t) * std::sin(t);
    curve.emplace_back(half + reach * std::cos(t) / d, half + reach * std::sin(t) * std::cos(t) / d);
  }
  const double coral[3] = {255, 127, 102};
  const double teal[3] = {38, 166, 154};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      double nearest = 1e9;
      for (const auto& [cx, cy] : curve) nearest = std::min(nearest, std::hypot(px - cx, py - cy));
      const double coverage = std::clamp(stroke / 2 + 0.5 - nearest, 0.0, 1.0);
      if (coverage <= 0) continue;
      const double along = std::clamp(px / size, 0.0, 1.0);
      auto* pixel = &image.pixels[(static_cast<std::size_t>(y) * size + x) * 4];
      for (int c = 0; c < 3; ++c)
        pixel[c] = static_cast<std::uint8_t>(std::lround(coral[c] + (teal[c] - coral[c]) * along));
      pixel[3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
    }
  }
  return image;
}

std::vector<std::uint8_t> to_argb32_network_order(const RgbaImage& image) {
  const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
  std::vector<std::uint8_t> out(count * 4);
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
