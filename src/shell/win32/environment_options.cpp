/*
 * Hands the engine its start-up settings through COM objects: one options object with the browser
 * arguments, and one registration object for each scheme. The engine pulls the values through the
 * getters, and reaches the schemes by querying the options object for its second interface. Texts
 * go out as fresh copies and registrations with an added reference, so what the engine frees or
 * releases leaves the fields here intact. The text setters replace their field; the scheme
 * settings are fixed at construction and their setters answer E_NOTIMPL.
 */
#include "environment_options.hpp"

#include <WebView2.h>

#include <cstring>

#include "com_handler.hpp"

namespace sonvale::win32 {
namespace {

// Texts the engine reads are its to free (CoTaskMemFree).
LPWSTR engine_copy(const std::wstring& text) {
  // Counts bytes, terminator included: four characters take 10 bytes with Windows' 2-byte wchar_t.
  // An empty text still takes 2, so a null result means that the allocation failed.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (copy) std::memcpy(copy, text.c_str(), bytes);
  return copy;
}

HRESULT give_text(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = engine_copy(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

class SchemeRegistration final : public ComObject<ICoreWebView2CustomSchemeRegistration> {
 public:
  explicit SchemeRegistration(SchemeSpec spec)
      : ComObject(IID_ICoreWebView2CustomSchemeRegistration), spec_(std::move(spec)) {}

  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override { return give_text(spec_.name, name); }
  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* secure) override { return put(secure, TRUE); }
  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* authority) override { return put(authority, TRUE); }
  HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32, LPCWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
    if (!count || !origins) return E_POINTER;
    *count = 0;
    *origins = nullptr;
    // No origins is a success with a count of 0 and a null array, and nothing for the caller to
    // free.
    if (spec_.allowed_origins.empty()) return S_OK;
    *origins = static_cast<LPWSTR*>(CoTaskMemAlloc(spec_.allowed_origins.size() * sizeof(LPWSTR)));
    if (!*origins) return E_OUTOFMEMORY;
    // The array and each text in it are separate task allocations. The count doubles as the write
    // index: two origins fill 0 and 1 and leave it at 2.
    for (const auto& origin : spec_.allowed_origins) (*origins)[(*count)++] = engine_copy(origin);
    return S_OK;
  }

 private:
  static HRESULT put(BOOL* out, BOOL value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
  }
  SchemeSpec spec_;
};

class EnvironmentOptions final
    : public ComObject<ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions4> {
 public:
  // The IIDs must stand in the order of the base classes: ComObject pairs them by position, and a
  // swapped pair would answer a query with the other interface's method table.
  EnvironmentOptions(std::wstring arguments, std::vector<SchemeSpec> schemes)
      : ComObject(IID_ICoreWebView2EnvironmentOptions, IID_ICoreWebView2EnvironmentOptions4),
        arguments_(std::move(arguments)) {
    // Each registration starts with one reference, which schemes_ holds until the destructor.
    for (auto& scheme : schemes) schemes_.push_back(new SchemeRegistration(std::move(scheme)));
  }
  ~EnvironmentOptions() override {
    // Release rather than delete: a registration handed out earlier lives on until its other
    // holders let go of it.
    for (auto* scheme : schemes_) scheme->Release();
  }

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return give_text(arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override { return keep(arguments_, value); }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return give_text(language_, value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return keep(language_, value); }
  // The runtime must offer at least what the SDK the program was built with describes.
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return give_text(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    return keep(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (!allow) return E_POINTER;
    *allow = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(UINT32* count,
                                                         ICoreWebView2CustomSchemeRegistration*** out) override {
    if (!count || !out) return E_POINTER;
    *count = 0;
    *out = static_cast<ICoreWebView2CustomSchemeRegistration**>(
        CoTaskMemAlloc(schemes_.size() * sizeof(ICoreWebView2CustomSchemeRegistration*)));
    if (!*out) return E_OUTOFMEMORY;
    for (auto* scheme : schemes_) {
      // The caller gets a reference of its own for each entry, apart from the one schemes_ keeps.
      scheme->AddRef();
      (*out)[(*count)++] = scheme;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override {
    return E_NOTIMPL;
  }

 private:
  static HRESULT keep(std::wstring& field, LPCWSTR value) {
    // Null clears the field; a std::wstring cannot be assigned a null pointer.
    field = value ? value : L"";
    return S_OK;
  }
  std::wstring arguments_;
  std::wstring language_;
  std::wstring target_version_ = SONVALE_WEBVIEW2_TARGET_VERSION;
  std::vector<SchemeRegistration*> schemes_;
};

}  // namespace

ICoreWebView2EnvironmentOptions* make_environment_options(std::wstring browser_arguments,
                                                          std::vector<SchemeSpec> schemes) {
  return new EnvironmentOptions(std::move(browser_arguments), std::move(schemes));
}

}  // namespace sonvale::win32
