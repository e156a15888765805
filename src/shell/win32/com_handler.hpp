#pragma once
// COM objects written out by hand: MinGW's WRL has no Callback, and __uuidof does not
// link for the SDK's interfaces, so every object compares IIDs itself.
#include <windows.h>

#include <atomic>
#include <functional>
#include <tuple>
#include <utility>

namespace sonvale::win32 {

/// Reference counting and QueryInterface for an object implementing `Interfaces`, each
/// named by its IID in the constructor (in the same order).
template <typename... Interfaces>
class ComObject : public Interfaces... {
 public:
  template <typename... Iids>
  explicit ComObject(const Iids&... iids) : iids_{&iids...} {}
  virtual ~ComObject() = default;

  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = find(iid, std::index_sequence_for<Interfaces...>{});
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

 private:
  template <std::size_t... Index>
  void* find(REFIID iid, std::index_sequence<Index...>) {
    void* found = nullptr;
    // IUnknown is the first interface's base: one identity for the object.
    if (IsEqualIID(iid, IID_IUnknown)) return static_cast<First*>(this);
    ((found = found ? found : IsEqualIID(iid, *iids_[Index]) ? static_cast<Interfaces*>(this) : nullptr), ...);
    return found;
  }
  using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;

  const IID* iids_[sizeof...(Interfaces)];
  std::atomic<ULONG> references_{1};
};

template <typename Interface, typename Method = decltype(&Interface::Invoke)>
class Handler;

/// An event or completion handler of the engine that calls a function.
template <typename Interface, typename... Args>
class Handler<Interface, HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> final : public ComObject<Interface> {
 public:
  using Function = std::function<HRESULT(Args...)>;
  Handler(const IID& iid, Function function) : ComObject<Interface>(iid), function_(std::move(function)) {}
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

 private:
  Function function_;
};

/// A new handler of `Interface` (named by `iid`) with one reference, for the caller to
/// hand over and release.
template <typename Interface>
Interface* make_handler(const IID& iid, typename Handler<Interface>::Function function) {
  return new Handler<Interface>(iid, std::move(function));
}

}  // namespace sonvale::win32
