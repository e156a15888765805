#pragma once
// The downloaded archive, held whole in memory.
#include <cstddef>
#include <span>

namespace sonvale {

/// A growable byte buffer in its own anonymous memory mapping. On Linux growing moves
/// page tables instead of copying bytes, so an archive of unknown length never needs
/// twice its size, and the mapping asks for huge pages, which spares a page fault per
/// 4 KiB on large archives (filling 200 MB of fresh small pages costs most of a second
/// on a virtual machine). Windows has no such growing: there a larger allocation takes
/// the bytes over.
class PackBuffer {
 public:
  PackBuffer() = default;
  ~PackBuffer();
  PackBuffer(PackBuffer&& other) noexcept;
  PackBuffer& operator=(PackBuffer&& other) noexcept;
  PackBuffer(const PackBuffer&) = delete;
  PackBuffer& operator=(const PackBuffer&) = delete;

  /// Makes room for `capacity` bytes in all; returns false (and changes nothing) when
  /// the memory cannot be had.
  bool reserve(std::size_t capacity);

  /// Throws std::bad_alloc when the memory cannot be had.
  void append(const std::byte* data, std::size_t size);

  std::span<const std::byte> bytes() const { return {data_, size_}; }
  std::size_t size() const { return size_; }

 private:
  static void release(std::byte* data, std::size_t capacity);

  std::byte* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace sonvale
