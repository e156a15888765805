/*
 * Checks that to_argb32_network_order moves each pixel's alpha byte in front of its red, green and
 * blue, pixel order unchanged.
 */
#include "tray/tray_image.hpp"

#include <gtest/gtest.h>

namespace sonvale {
namespace {

TEST(TrayImage, PixmapBytesAreAlphaThenColourPerPixel) {
  const RgbaImage image{2, 1, {0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0xFF}};
  EXPECT_EQ(to_argb32_network_order(image), (std::vector<std::uint8_t>{0x44, 0x11, 0x22, 0x33, 0xFF, 0xAA, 0xBB, 0xCC}));
}

}  // namespace
}  // namespace sonvale
