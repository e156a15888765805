// Bounds-checked little-endian access to a byte range. Every read states the
// range it needs first; offsets and lengths come from the archive and are
// never trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace sonvale::zip {

class ByteView {
public:
    explicit ByteView(std::span<const std::byte> bytes) : bytes_(bytes) {}

    std::uint64_t size() const { return bytes_.size(); }

    // Whether [offset, offset + length) lies inside, without overflowing.
    bool contains(std::uint64_t offset, std::uint64_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }

    // Callers check contains() first; these do not check again.
    std::uint16_t u16(std::uint64_t offset) const {
        return static_cast<std::uint16_t>(byte(offset) | byte(offset + 1) << 8);
    }
    std::uint32_t u32(std::uint64_t offset) const {
        return static_cast<std::uint32_t>(u16(offset)) | static_cast<std::uint32_t>(u16(offset + 2)) << 16;
    }
    std::uint64_t u64(std::uint64_t offset) const {
        return static_cast<std::uint64_t>(u32(offset)) | static_cast<std::uint64_t>(u32(offset + 4)) << 32;
    }

    std::span<const std::byte> slice(std::uint64_t offset, std::uint64_t length) const {
        return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    }

private:
    unsigned byte(std::uint64_t offset) const { return std::to_integer<unsigned>(bytes_[static_cast<std::size_t>(offset)]); }

    std::span<const std::byte> bytes_;
};

}  // namespace sonvale::zip
