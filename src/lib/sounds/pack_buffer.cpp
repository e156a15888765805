#include "sounds/pack_buffer.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace sonvale {

namespace {
constexpr std::size_t kFirstCapacity = 1 << 20;
}

PackBuffer::~PackBuffer() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
}

PackBuffer::PackBuffer(PackBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

PackBuffer& PackBuffer::operator=(PackBuffer&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) ::munmap(data_, capacity_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

bool PackBuffer::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return true;
  void* grown = data_ == nullptr
                    ? ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                    : ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
  if (grown == MAP_FAILED) return false;
  // Only a hint: without transparent huge pages the mapping works the same.
  ::madvise(grown, capacity, MADV_HUGEPAGE);
  data_ = static_cast<std::byte*>(grown);
  capacity_ = capacity;
  return true;
}

void PackBuffer::append(const std::byte* data, std::size_t size) {
  if (size == 0) return;
  if (size > capacity_ - size_) {
    const std::size_t needed = size_ + size;
    if (needed < size_) throw std::bad_alloc();
    const std::size_t doubled = capacity_ > SIZE_MAX / 2 ? SIZE_MAX : capacity_ * 2;
    if (!reserve(std::max({needed, doubled, kFirstCapacity})) && !reserve(needed)) throw std::bad_alloc();
  }
  std::memcpy(data_ + size_, data, size);
  size_ += size;
}

}  // namespace sonvale
