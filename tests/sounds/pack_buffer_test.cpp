/*
 * Appends numbered chunks to a PackBuffer and compares the result with a plain vector, then checks
 * moving, a refused reservation and the empty buffer.
 */
#include "sounds/pack_buffer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sonvale {
namespace {

std::vector<std::byte> numbered(std::size_t size, unsigned seed) {
  std::vector<std::byte> bytes(size);
  // The seed shifts the pattern, so neighbouring chunks differ and a swapped or lost one shows.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::byte>((i * 7 + seed) & 0xFF);
  return bytes;
}

TEST(PackBuffer, GrowingKeepsEveryByteInOrder) {
  // Once without a reservation and once with one; the last chunk ends at 5,013,499 bytes, so it
  // passes even the reserved size.
  for (std::size_t reserved : {std::size_t{0}, std::size_t{5'000'000}}) {
    SCOPED_TRACE(reserved);
    PackBuffer buffer;
    ASSERT_TRUE(buffer.reserve(reserved));
    std::vector<std::byte> expected;
    // Odd chunk sizes cross every growth step (1 MiB, 2 MiB, 4 MiB, ...) mid-chunk.
    for (unsigned i = 0; expected.size() < 5'000'000; ++i) {
      const auto chunk = numbered(16'381 + i % 7, i);
      buffer.append(chunk.data(), chunk.size());
      expected.insert(expected.end(), chunk.begin(), chunk.end());
    }
    ASSERT_EQ(buffer.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.bytes().begin()));
  }
}

TEST(PackBuffer, MovesOwnershipAndRefusesImpossibleSizes) {
  PackBuffer first;
  const auto bytes = numbered(100, 1);
  first.append(bytes.data(), bytes.size());
  PackBuffer second = std::move(first);
  EXPECT_EQ(first.size(), 0u);
  ASSERT_EQ(second.size(), 100u);
  EXPECT_EQ(second.bytes()[99], bytes[99]);

  // So close to the top of size_t that no allocation can succeed; the refusal must leave the bytes
  // already held untouched.
  EXPECT_FALSE(second.reserve(SIZE_MAX - 4095));
  EXPECT_EQ(second.bytes()[0], bytes[0]);
  EXPECT_TRUE(PackBuffer().bytes().empty());
}

}  // namespace
}  // namespace sonvale
