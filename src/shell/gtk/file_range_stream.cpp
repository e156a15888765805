/*
 * Lets GIO read one byte range of an open file as a GInputStream. The factory stores the
 * descriptor and the range, then GIO calls read_range until it returns 0. Each read moves offset
 * and remaining together and names its place to pread, so the descriptor's own position plays no
 * part.
 */
#include "file_range_stream.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

struct SonvaleFileRangeStream {
  GInputStream parent;
  int fd;
  guint64 offset;
  guint64 remaining;
};

struct SonvaleFileRangeStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(SonvaleFileRangeStream, sonvale_file_range_stream, G_TYPE_INPUT_STREAM)

SonvaleFileRangeStream* self_of(gpointer stream) { return reinterpret_cast<SonvaleFileRangeStream*>(stream); }

gssize read_range(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  SonvaleFileRangeStream* self = self_of(stream);
  // With 10 bytes remaining, a request for 4096 reads 10; the next call finds 0 left and reports
  // the end.
  count = static_cast<gsize>(std::min<guint64>(count, self->remaining));
  if (count == 0) return 0;
  for (;;) {
    const ssize_t n = ::pread(self->fd, buffer, count, static_cast<off_t>(self->offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved at once, since a later call may overwrite errno.
      const int code = errno;
      g_set_error_literal(error, G_IO_ERROR, g_io_error_from_errno(code), g_strerror(code));
      return -1;
    }
    // A file cut short since the answer began ends the stream early.
    self->remaining = n == 0 ? 0 : self->remaining - static_cast<guint64>(n);
    self->offset += static_cast<guint64>(n);
    return n;
  }
}

gboolean close_range(GInputStream* stream, GCancellable*, GError**) {
  SonvaleFileRangeStream* self = self_of(stream);
  // Runs again from finalize after an explicit close: the -1 prevents closing a number the system
  // may have given to another file.
  if (self->fd >= 0) ::close(self->fd);
  self->fd = -1;
  return TRUE;
}

void finalize_range(GObject* object) {
  close_range(G_INPUT_STREAM(object), nullptr, nullptr);
  G_OBJECT_CLASS(sonvale_file_range_stream_parent_class)->finalize(object);
}

void sonvale_file_range_stream_class_init(SonvaleFileRangeStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = finalize_range;
  G_INPUT_STREAM_CLASS(klass)->read_fn = read_range;
  G_INPUT_STREAM_CLASS(klass)->close_fn = close_range;
}

// Zeroed memory would mean descriptor 0, a valid one.
void sonvale_file_range_stream_init(SonvaleFileRangeStream* self) { self->fd = -1; }

}  // namespace

namespace sonvale::gtk {

GInputStream* file_range_stream_new(int fd, std::uint64_t first, std::uint64_t length) {
  auto* self = self_of(g_object_new(sonvale_file_range_stream_get_type(), nullptr));
  self->fd = fd;
  self->offset = first;
  self->remaining = length;
  return G_INPUT_STREAM(self);
}

}  // namespace sonvale::gtk
