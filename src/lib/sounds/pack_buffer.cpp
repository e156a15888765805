/*
 * Keeps the buffer's ownership and growth policy, while reserve() and release() supply the memory
 * for each platform. A move empties its source, so each block is released once.
 */
#include "sounds/pack_buffer.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace sonvale {

namespace {
constexpr std::size_t kFirstCapacity = 1 << 20;
}

PackBuffer::~PackBuffer() { release(data_, capacity_); }

PackBuffer::PackBuffer(PackBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

PackBuffer& PackBuffer::operator=(PackBuffer&& other) noexcept {
  if (this != &other) {
    release(data_, capacity_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

void PackBuffer::append(const std::byte* data, std::size_t size) {
  if (size == 0) return;
  // Subtracting cannot wrap, as size_ never exceeds capacity_; size_ + size could.
  if (size > capacity_ - size_) {
    const std::size_t needed = size_ + size;
    if (needed < size_) throw std::bad_alloc();
    const std::size_t doubled = capacity_ > SIZE_MAX / 2 ? SIZE_MAX : capacity_ * 2;
    // One byte more than a full 1 MiB asks for 2 MiB; if that is refused, exactly 1048577 bytes
    // are tried before giving up.
    if (!reserve(std::max({needed, doubled, kFirstCapacity})) && !reserve(needed)) throw std::bad_alloc();
  }
  std::memcpy(data_ + size_, data, size);
  size_ += size;
}

}  // namespace sonvale
