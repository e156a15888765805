#include "tray_image.hpp"

#include <gtest/gtest.h>

namespace sonvale {
namespace {

TEST(TrayImage, PixmapBytesAreAlphaThenColourPerPixel) {
  const RgbaImage image{2, 1, {0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0xFF}};
  EXPECT_EQ(to_argb32_network_order(image), (std::vector<std::uint8_t>{0x44, 0x11, 0x22, 0x33, 0xFF, 0xAA, 0xBB, 0xCC}));
}

TEST(TrayImage, DrawnEmblemShadesFromCoralToTeal) {
  const RgbaImage emblem = draw_emblem(32);
  ASSERT_EQ(emblem.pixels.size(), 32u * 32u * 4u);
  auto opaque_pixel = [&](int from_x, int to_x) -> const std::uint8_t* {
    for (int x = from_x; x < to_x; ++x)
      for (int y = 0; y < 32; ++y)
        if (const auto* p = &emblem.pixels[(y * 32 + x) * 4]; p[3] == 255) return p;
    return nullptr;
  };
  const auto* left = opaque_pixel(0, 8);
  const auto* right = opaque_pixel(24, 32);
  ASSERT_TRUE(left && right);
  EXPECT_GT(left[0], left[2]) << "red leads on the left";
  EXPECT_GT(right[2], right[0]) << "blue-green leads on the right";
  EXPECT_EQ(emblem.pixels[3], 0) << "the corners stay transparent";
}

}  // namespace
}  // namespace sonvale
