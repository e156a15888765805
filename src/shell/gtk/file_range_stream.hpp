#pragma once
#include <gio/gio.h>

#include <cstdint>

namespace sonvale::gtk {

/// A stream of the bytes [first, first + length) of an open file. Each read takes only
/// what the reader asks for, so a range of any size costs no more memory than the
/// reader's buffer; GIO runs the reads on its worker threads. Takes ownership of `fd`.
GInputStream* file_range_stream_new(int fd, std::uint64_t first, std::uint64_t length);

}  // namespace sonvale::gtk
