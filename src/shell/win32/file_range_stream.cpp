/*
 * Serves a window of an open file as a read-only COM stream. Positions count from the start of the
 * window, and Read turns them into file offsets, while Seek only moves the number that the next
 * Read uses. Both take the same lock, since they share that position. The stream owns the file
 * handle and closes it when the last reference is released.
 */
#include "file_range_stream.hpp"

#include <algorithm>
#include <mutex>

#include "com_handler.hpp"

namespace sonvale::win32 {
namespace {

class FileRangeStream final : public ComObject<IStream> {
 public:
  FileRangeStream(HANDLE file, std::uint64_t first, std::uint64_t length)
      : ComObject(IID_IStream), file_(file), first_(first), length_(length) {}
  ~FileRangeStream() override { CloseHandle(file_); }

  // The base compares only IUnknown and the IID given to it, so the parent interface
  // ISequentialStream has to be answered here.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    // IAgileObject: the engine reads the stream on a thread of its own, straight, not
    // through a proxy to the thread that made it; every call here is safe from any thread
    // (a lock, an atomic count). The interface adds no method to IUnknown's.
    if (object && (IsEqualIID(iid, IID_ISequentialStream) || IsEqualIID(iid, IID_IAgileObject))) {
      *object = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    return ComObject::QueryInterface(iid, object);
  }

  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override {
    std::lock_guard guard(lock_);
    // With length 100 and position 90, a request for 64 gives 10. The inner min matters after a
    // seek past the end: at position 120 it gives 0, where a bare unsigned subtraction would wrap
    // to a huge count.
    const ULONG wanted = static_cast<ULONG>(std::min<std::uint64_t>(count, length_ - std::min(position_, length_)));
    ULONG done = 0;
    if (wanted > 0) {
      const std::uint64_t offset = first_ + position_;
      // The offset travels with each call in two 32-bit halves, so the read does not depend on the
      // handle's own file pointer.
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(offset);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      DWORD got = 0;
      if (!ReadFile(file_, buffer, wanted, &got, &at) && GetLastError() != ERROR_HANDLE_EOF)
        return HRESULT_FROM_WIN32(GetLastError());
      done = got;
      // A file cut short since the answer began ends the stream early.
      if (got == 0) position_ = length_;
      position_ += got;
    }
    if (read) *read = done;
    return done < count ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* result) override {
    std::lock_guard guard(lock_);
    std::int64_t base = 0;
    if (origin == STREAM_SEEK_CUR) base = static_cast<std::int64_t>(position_);
    else if (origin == STREAM_SEEK_END) base = static_cast<std::int64_t>(length_);
    else if (origin != STREAM_SEEK_SET) return STG_E_INVALIDFUNCTION;
    // Only a target before the start is refused. With length 100, moving -20 from the end gives
    // 80, and +20 gives 120, from where Read returns no bytes.
    const std::int64_t target = base + move.QuadPart;
    if (target < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<std::uint64_t>(target);
    if (result) result->QuadPart = position_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    // The length given at creation, whatever the current position.
    stat->cbSize.QuadPart = length_;
    stat->grfMode = STGM_READ;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  // Writes are refused, so there is never anything to commit or revert.
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  HANDLE file_;
  const std::uint64_t first_;
  const std::uint64_t length_;
  std::mutex lock_;  // the engine reads on a thread of its own
  std::uint64_t position_ = 0;
};

}  // namespace

IStream* file_range_stream_new(HANDLE file, std::uint64_t first, std::uint64_t length) {
  return new FileRangeStream(file, first, length);
}

}  // namespace sonvale::win32
