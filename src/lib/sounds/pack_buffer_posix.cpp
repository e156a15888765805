// The pack buffer's memory on POSIX systems: an anonymous mapping that grows in place.
#include <sys/mman.h>

#include "sounds/pack_buffer.hpp"

namespace sonvale {

void PackBuffer::release(std::byte* data, std::size_t capacity) {
  if (data != nullptr) ::munmap(data, capacity);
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

}  // namespace sonvale
