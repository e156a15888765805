#pragma once
#include <windows.h>
#include <objidl.h>

#include <cstdint>

namespace sonvale::win32 {

/// A stream of the bytes [first, first + length) of an open file, with one reference.
/// Each read takes only what the reader asks for, so a file of any size costs no more
/// memory than the reader's buffer. Takes ownership of `file`.
IStream* file_range_stream_new(HANDLE file, std::uint64_t first, std::uint64_t length);

}  // namespace sonvale::win32
