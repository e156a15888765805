// The pack buffer's memory on Windows, which cannot grow a mapping in place: a larger
// allocation takes the bytes over. Doubling keeps the copies to about the size once.
#include <windows.h>

#include <cstring>

#include "sounds/pack_buffer.hpp"

namespace sonvale {

void PackBuffer::release(std::byte* data, std::size_t) {
  if (data != nullptr) VirtualFree(data, 0, MEM_RELEASE);
}

bool PackBuffer::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return true;
  void* grown = VirtualAlloc(nullptr, capacity, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (grown == nullptr) return false;
  if (size_ > 0) std::memcpy(grown, data_, size_);
  release(data_, capacity_);
  data_ = static_cast<std::byte*>(grown);
  capacity_ = capacity;
  return true;
}

}  // namespace sonvale
