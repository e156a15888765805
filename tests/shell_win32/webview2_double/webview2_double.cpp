// A test double of WebView2Loader.dll, for the Windows program's end-to-end tests under
// Wine, which has no WebView2 runtime. Test code only, never shipped: beside a copy of
// sonvale.exe it stands in for the loader and the engine behind it, implements the few
// WebView2 interfaces the program uses, and records what the program asks.
//
// It speaks with the test over the program's standard streams, one JSON object a line.
// Out, what the program did: {"double":"navigate","uri"}, {"double":"posted","text"} (a
// message for the page), {"double":"script","text"} (a script for every document),
// {"double":"filter","uri"}, {"double":"navigation","uri","frame","cancelled"},
// {"double":"new_window","uri","handled"}, {"double":"settings",…} and
// {"double":"response","uri","status","reason","headers","body"}. In, what the page or the
// engine does: {"page":"message","text","source"?}, {"page":"navigate","uri","frame"?},
// {"page":"open","uri"}, {"page":"request","uri","range"?}, {"page":"crash","kind"?},
// {"page":"key","key","up"?} (a key pressed while the page has the keyboard; recorded as
// {"double":"key",…,"handled"}) and {"page":"settings"}; a message may carry "files", paths
// handed over with it as a drop's. Every event reaches the program on the thread that created the
// environment, from its own message loop, as the engine's do.
#include <windows.h>

#include <WebView2.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// Null and empty texts both give an empty string, so optional arguments of the program can be
// recorded without a check at the call.
std::string narrow(const wchar_t* text) {
  if (!text || !*text) return {};
  // A length of -1 makes the system count the terminator too: "ab" gives 3. The buffer needs that
  // room for the second call, and the extra byte is cut off at the end, leaving 2.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
  bytes.resize(static_cast<std::size_t>(size) - 1);
  return bytes;
}

// The length is passed explicitly, so no terminator is counted and the result needs no trimming.
// Empty text returns early because the system call treats a length of 0 as an error.
std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// A text handed to the program, which frees it with CoTaskMemFree.
HRESULT hand_out(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  // Counts bytes, with the terminator: "ab" takes three wide characters, six bytes on Windows. The
  // copy below relies on c_str() ending in that terminator.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (!*out) return E_OUTOFMEMORY;
  std::memcpy(*out, text.c_str(), bytes);
  return S_OK;
}

// May be called from any thread. The lock keeps two lines from mixing, and dump() without
// indentation escapes line breaks inside texts, so each object stays on one line as the test
// expects.
void record(Json line) {
  static std::mutex lock;
  const std::string text = line.dump() + "\n";
  std::lock_guard hold(lock);
  DWORD written = 0;
  // Written straight to the handle without the C library's buffer, so the test sees the line as
  // soon as it is recorded.
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Reference counting, and QueryInterface for every IID the object answers to.
template <typename Interface>
class Object : public Interface {
 public:
  // The IIDs are matched exactly, so a class for a later version of an interface has to list the
  // earlier versions as well, as Settings does with its three.
  explicit Object(std::vector<IID> iids) : iids_(std::move(iids)) {}
  // Virtual because Release deletes through this base, and the derived destructors give back the
  // references they hold.
  virtual ~Object() = default;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The result of the decrement is kept and used for both the test and the return value; after
    // the delete the counter no longer exists.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // IUnknown is answered without being listed. One pointer serves for every listed IID because
    // these form a single chain of inheritance.
    bool known = IsEqualIID(iid, IID_IUnknown);
    for (const IID& own : iids_) known = known || IsEqualIID(iid, own);
    if (!known) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }

 private:
  std::vector<IID> iids_;
  // Starts at one, the creator's own reference. Each object made with new is therefore either
  // released by its maker or passed on to an owner that releases it.
  std::atomic<ULONG> references_{1};
};

// The thread that created the environment: events reach the program from its loop.
HWND loop_window = nullptr;

// Runs the tasks that later() posts. The message carries a pointer to a function on the heap, and
// ownership comes with it, so it is deleted here once it has run.
LRESULT CALLBACK loop_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_APP) {
    auto* task = reinterpret_cast<std::function<void()>*>(lparam);
    (*task)();
    delete task;
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Must be called on the thread whose message loop is to run the tasks, because Windows delivers a
// window's messages to the thread that created it. Later calls find the window and do nothing.
void make_loop() {
  if (loop_window) return;
  WNDCLASSW type{};
  type.lpfnWndProc = loop_procedure;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = L"Sonvale.WebView2Double";
  RegisterClassW(&type);
  // A message-only window is never shown and exists just to receive what later() posts.
  loop_window = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, nullptr);
}

// Returns before the task has run. It can be called from any thread once make_loop has made the
// window, and tasks posted by one thread run in the order they were posted.
void later(std::function<void()> task) {
  PostMessageW(loop_window, WM_APP, 0, reinterpret_cast<LPARAM>(new std::function<void()>(std::move(task))));
}

// The subscribers of one event, called in the order they were added.
template <typename Handler>
struct Handlers {
  std::vector<Handler*> list;
  HRESULT add(Handler* handler, EventRegistrationToken* token) {
    if (!handler) return E_INVALIDARG;
    // The list keeps this reference for good: the remove_ methods report success but take nothing
    // off a list.
    handler->AddRef();
    list.push_back(handler);
    // Tokens count up from 1 within each event, so the first handler gets 1 and the second 2.
    if (token) token->value = static_cast<INT64>(list.size());
    return S_OK;
  }
  template <typename Sender, typename Args>
  void fire(Sender* sender, Args* args) {
    // A handler must not subscribe to the same event while it is being called, since that could
    // move the list this loop walks over. What the handlers return is ignored.
    for (Handler* handler : list) handler->Invoke(sender, args);
  }
};

// Keeps each switch under its property's name, so that the test can ask which ones the program has
// set and how.
class Settings final : public Object<ICoreWebView2Settings3> {
 public:
  Settings() : Object({IID_ICoreWebView2Settings, IID_ICoreWebView2Settings2, IID_ICoreWebView2Settings3}) {}
  Json values() const {
    Json json = Json::object();
    // Only switches the program has put appear here. One it never touched is absent, although its
    // getter answers TRUE.
    for (const auto& [name, value] : values_) json[name] = value != FALSE;
    return json;
  }
  HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* value) override { return get("IsScriptEnabled", value); }
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) override { return set("IsScriptEnabled", value); }
  HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* value) override { return get("IsWebMessageEnabled", value); }
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) override { return set("IsWebMessageEnabled", value); }
  HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* value) override { return get("AreDefaultScriptDialogsEnabled", value); }
  HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) override { return set("AreDefaultScriptDialogsEnabled", value); }
  HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* value) override { return get("IsStatusBarEnabled", value); }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) override { return set("IsStatusBarEnabled", value); }
  HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* value) override { return get("AreDevToolsEnabled", value); }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) override { return set("AreDevToolsEnabled", value); }
  HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* value) override { return get("AreDefaultContextMenusEnabled", value); }
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) override { return set("AreDefaultContextMenusEnabled", value); }
  HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* value) override { return get("AreHostObjectsAllowed", value); }
  HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL value) override { return set("AreHostObjectsAllowed", value); }
  HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* value) override { return get("IsZoomControlEnabled", value); }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) override { return set("IsZoomControlEnabled", value); }
  HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* value) override { return get("IsBuiltInErrorPageEnabled", value); }
  HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL value) override { return set("IsBuiltInErrorPageEnabled", value); }
  HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL* value) override { return get("AreBrowserAcceleratorKeysEnabled", value); }
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL value) override { return set("AreBrowserAcceleratorKeysEnabled", value); }
  // The user agent stays out of the recorded values: what the program puts is accepted and
  // dropped.
  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* value) override { return hand_out(L"", value); }
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR) override { return S_OK; }

 private:
  HRESULT set(const char* name, BOOL value) {
    values_[name] = value;
    return S_OK;
  }
  HRESULT get(const char* name, BOOL* value) {
    // Looks the name up with find, because indexing the map would add an entry, and a mere read
    // would then show up in values() as a switch set to false.
    const auto found = values_.find(name);
    *value = found == values_.end() ? TRUE : found->second;
    return S_OK;
  }
  std::map<std::string, BOOL> values_;
};

// A response the program made through the environment.
class Response final : public Object<ICoreWebView2WebResourceResponse> {
 public:
  Response(IStream* content, int status, std::wstring reason, std::wstring headers)
      : Object({IID_ICoreWebView2WebResourceResponse}), content_(content), status_(status),
        reason_(std::move(reason)), headers_(std::move(headers)) {
    // The program may release its own reference once the response is made, while the body is read
    // only after the event's handlers have run. A response without a body has a null stream.
    if (content_) content_->AddRef();
  }
  ~Response() override {
    if (content_) content_->Release();
  }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** value) override {
    if (content_) content_->AddRef();
    *value = content_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int* value) override { return *value = status_, S_OK; }
  HRESULT STDMETHODCALLTYPE put_StatusCode(int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* value) override { return hand_out(reason_, value); }
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR) override { return E_NOTIMPL; }

  // What the page would receive.
  Json seen() const {
    // Reads from the stream's present position to its end and leaves it there, so a second call
    // would find no body. respond() calls this once per response.
    std::string body;
    if (content_) {
      char chunk[4096];
      ULONG read = 0;
      while (SUCCEEDED(content_->Read(chunk, sizeof chunk, &read)) && read > 0) body.append(chunk, read);
    }
    // The headers are reported as the single block of text the program supplied, without being
    // split or checked.
    return {{"status", status_}, {"reason", narrow(reason_.c_str())}, {"headers", narrow(headers_.c_str())},
            {"body", body}};
  }

 private:
  IStream* content_;
  int status_;
  std::wstring reason_, headers_;
};

// The headers of a pretended request. respond() puts in at most one of them, Range.
class RequestHeaders final : public Object<ICoreWebView2HttpRequestHeaders> {
 public:
  explicit RequestHeaders(std::map<std::wstring, std::wstring> headers)
      : Object({IID_ICoreWebView2HttpRequestHeaders}), headers_(std::move(headers)) {}
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override {
    // The name must match exactly, case included, as the map compares it.
    const auto found = headers_.find(name);
    // An absent header is a failure and not an empty text, which is how the program can tell a
    // request for the whole file from one for a range.
    if (found == headers_.end()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    return hand_out(found->second, value);
  }
  HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR, ICoreWebView2HttpHeadersCollectionIterator**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* value) override {
    return *value = headers_.count(name) > 0, S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator**) override { return E_NOTIMPL; }

 private:
  std::map<std::wstring, std::wstring> headers_;
};

class Request final : public Object<ICoreWebView2WebResourceRequest> {
 public:
  // The new headers object starts with one reference, which belongs to this request until its
  // destructor gives it back.
  Request(std::wstring uri, std::map<std::wstring, std::wstring> headers)
      : Object({IID_ICoreWebView2WebResourceRequest}), uri_(std::move(uri)), headers_(new RequestHeaders(std::move(headers))) {}
  ~Request() override { headers_->Release(); }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override { return hand_out(uri_, value); }
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* value) override { return hand_out(L"GET", value); }
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Content(IStream** value) override { return *value = nullptr, S_OK; }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** value) override {
    // The caller gets a reference of its own, so the headers may outlive the request if the
    // program keeps them.
    headers_->AddRef();
    *value = headers_;
    return S_OK;
  }

 private:
  std::wstring uri_;
  RequestHeaders* headers_;
};

class RequestedArgs final : public Object<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  // Takes over the caller's reference to the request instead of adding one, which is why respond()
  // can pass a new Request and never release it itself.
  explicit RequestedArgs(Request* request) : Object({IID_ICoreWebView2WebResourceRequestedEventArgs}), request_(request) {}
  ~RequestedArgs() override {
    request_->Release();
    if (response_) response_->Release();
  }
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** value) override {
    request_->AddRef();
    *value = request_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** value) override {
    if (response_) response_->AddRef();
    *value = response_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* value) override {
    // The new response is referenced before the old one is released, so that putting the same
    // response twice cannot destroy it in between.
    if (value) value->AddRef();
    if (response_) response_->Release();
    response_ = value;
    return S_OK;
  }
  // An answer cannot be put off: the response has to be set before the handler returns, as
  // respond() looks at it straight after.
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* value) override {
    return *value = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH, S_OK;
  }
  // The response as the engine would take it: only one the environment made counts.
  Response* response() const { return static_cast<Response*>(response_); }

 private:
  Request* request_;
  // Null until the program answers; if it never does, respond() records a null status.
  ICoreWebView2WebResourceResponse* response_ = nullptr;
};

// A file the page hands over with a message (a drop's).
class PageFile final : public Object<ICoreWebView2File> {
 public:
  explicit PageFile(std::wstring path) : Object({IID_ICoreWebView2File}), path_(std::move(path)) {}
  HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* value) override { return hand_out(path_, value); }

 private:
  std::wstring path_;
};

// The list of files that goes with a message, in the order the test named them.
class PageObjects final : public Object<ICoreWebView2ObjectCollectionView> {
 public:
  explicit PageObjects(std::vector<std::wstring> paths) : Object({IID_ICoreWebView2ObjectCollectionView}) {
    // The collection owns the first reference of each file, and GetValueAtIndex adds another for
    // the caller.
    for (auto& path : paths) files_.push_back(new PageFile(std::move(path)));
  }
  ~PageObjects() override {
    for (PageFile* file : files_) file->Release();
  }
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) override { return *value = static_cast<UINT32>(files_.size()), S_OK; }
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, IUnknown** value) override {
    // An index at or past the count is refused; with two files, 2 already fails.
    if (index >= files_.size()) return E_INVALIDARG;
    files_[index]->AddRef();
    *value = files_[index];
    return S_OK;
  }

 private:
  std::vector<PageFile*> files_;
};

class MessageArgs final : public Object<ICoreWebView2WebMessageReceivedEventArgs2> {
 public:
  // The collection is made even for a message without files, so the program then finds a count of
  // 0 and not a null pointer.
  MessageArgs(std::wstring source, std::wstring text, std::vector<std::wstring> files)
      : Object({IID_ICoreWebView2WebMessageReceivedEventArgs, IID_ICoreWebView2WebMessageReceivedEventArgs2}),
        source_(std::move(source)), text_(std::move(text)), objects_(new PageObjects(std::move(files))) {}
  ~MessageArgs() override { objects_->Release(); }
  HRESULT STDMETHODCALLTYPE get_AdditionalObjects(ICoreWebView2ObjectCollectionView** value) override {
    objects_->AddRef();
    *value = objects_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override { return hand_out(source_, value); }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override {
    // The text is wrapped as a JSON string, with quotes and escapes, so hi comes out as "hi" with
    // the quotes included.
    return hand_out(widen(Json(narrow(text_.c_str())).dump()), value);
  }
  // Succeeds for each message, since the double only ever sends text.
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override { return hand_out(text_, value); }

 private:
  std::wstring source_, text_;
  PageObjects* objects_;
};

// One key event on its way through the handlers: the key and its direction go in, and the handled
// flag comes back.
class KeyArgs final : public Object<ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  KeyArgs(UINT key, COREWEBVIEW2_KEY_EVENT_KIND kind)
      : Object({IID_ICoreWebView2AcceleratorKeyPressedEventArgs}), key_(key), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* value) override { return *value = kind_, S_OK; }
  HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* value) override { return *value = key_, S_OK; }
  // Neither this value nor the physical key status describes the key; the program has to go by the
  // virtual key and the kind of event.
  HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* value) override { return *value = 0, S_OK; }
  HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS* value) override {
    *value = {};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override { return *value = handled, S_OK; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override { return handled = value, S_OK; }
  // Public so that Controller::press can read the program's verdict after the handlers have run.
  BOOL handled = FALSE;

 private:
  UINT key_;
  COREWEBVIEW2_KEY_EVENT_KIND kind_;
};

class NavigationArgs final : public Object<ICoreWebView2NavigationStartingEventArgs> {
 public:
  explicit NavigationArgs(std::wstring uri) : Object({IID_ICoreWebView2NavigationStartingEventArgs}), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override { return hand_out(uri_, value); }
  // Each navigation is presented as started by the user and not redirected, so a test cannot tell
  // those cases apart through the double.
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override { return *value = TRUE, S_OK; }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* value) override { return *value = FALSE, S_OK; }
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override { return *value = cancelled, S_OK; }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override { return cancelled = value, S_OK; }
  // The same number as in CompletedArgs, so the start and the end of a navigation agree on their
  // identifier.
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override { return *value = 1, S_OK; }
  // Set through put_Cancel and read back by navigation_allowed. As a plain flag it holds the last
  // value put, so with several handlers the last one to write decides.
  BOOL cancelled = FALSE;

 private:
  std::wstring uri_;
};

// Reports success without exception, because Navigate fires it only after the handlers have let
// the navigation pass.
class CompletedArgs final : public Object<ICoreWebView2NavigationCompletedEventArgs> {
 public:
  CompletedArgs() : Object({IID_ICoreWebView2NavigationCompletedEventArgs}) {}
  HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* value) override { return *value = TRUE, S_OK; }
  HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* value) override {
    return *value = COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN, S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* value) override { return *value = 1, S_OK; }
};

class NewWindowArgs final : public Object<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit NewWindowArgs(std::wstring uri) : Object({IID_ICoreWebView2NewWindowRequestedEventArgs}), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override { return hand_out(uri_, value); }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override { return handled = value, S_OK; }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override { return *value = handled, S_OK; }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* value) override { return *value = TRUE, S_OK; }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures**) override { return E_NOTIMPL; }
  // Read by act() after the event; false tells the test that the program left the new window to
  // the engine.
  BOOL handled = FALSE;

 private:
  std::wstring uri_;
};

// Tells the program which of the engine's processes is supposed to have failed. The kind comes
// from the test's command.
class FailedArgs final : public Object<ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit FailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind) : Object({IID_ICoreWebView2ProcessFailedEventArgs}), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* value) override {
    return *value = kind_, S_OK;
  }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

// The page's view: its document, its channel and its events.
class WebView final : public Object<ICoreWebView2> {
 public:
  WebView() : Object({IID_ICoreWebView2}) {}

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** value) override {
    // Handed out as the first version of the interface; the program gets at the later switches by
    // asking this object for the newer IIDs.
    settings_->AddRef();
    *value = settings_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override { return hand_out(source_, value); }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    // Recorded at once, as the program's request, before the handlers have had their chance to
    // refuse it.
    record({{"double", "navigate"}, {"uri", narrow(uri)}});
    // The address is copied because the caller's pointer need not last beyond this call. Capturing
    // this is sound because the view is a static object of the process that is never released.
    later([this, uri = std::wstring(uri)] {
      // A refused navigation ends here: the source stays as it was and no completion is reported.
      if (!navigation_allowed(uri, false)) return;
      // Changed before the completion event, so a handler that asks for the source gets the new
      // address.
      source_ = uri;
      auto* args = new CompletedArgs();
      completed_.fire(static_cast<ICoreWebView2*>(this), args);
      args->Release();
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                   EventRegistrationToken* token) override {
    return starting_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                        EventRegistrationToken* token) override {
    return frame_starting_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                    EventRegistrationToken* token) override {
    return completed_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                              EventRegistrationToken* token) override {
    return failed_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                   EventRegistrationToken* token) override {
    return new_window_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                   EventRegistrationToken* token) override {
    return messages_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
    return requested_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
    // The filter is noted for the test but not applied: respond() offers a request to the handlers
    // whatever its address.
    record({{"double", "filter"}, {"uri", narrow(uri)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    record({{"double", "script"}, {"text", narrow(script)}});
    // Completion is reported before this method returns and not by way of the loop, with the same
    // identifier for each script.
    if (handler) handler->Invoke(S_OK, L"1");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override {
    record({{"double", "posted"}, {"text", narrow(text)}});
    return S_OK;
  }

  // What the page or the engine does, on the loop.
  void act(const Json& command);

 private:
  // Puts a navigation to the program's handlers and returns their verdict; with no handler it is
  // allowed. Frames and the page itself have separate lists of handlers.
  bool navigation_allowed(const std::wstring& uri, bool frame) {
    auto* args = new NavigationArgs(uri);
    (frame ? frame_starting_ : starting_).fire(static_cast<ICoreWebView2*>(this), args);
    // Read before the release below, which may destroy the arguments.
    const bool allowed = !args->cancelled;
    args->Release();
    return allowed;
  }
  void respond(const Json& command);

  // From here on the interface is filled in just so that the class can be created. Subscribing to
  // and leaving events succeeds, so the program's setup goes on, but the events subscribed to here
  // never fire; the other calls answer E_NOTIMPL.
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler *, EventRegistrationToken *) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler *, EventRegistrationToken *) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler *, EventRegistrationToken *) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler *, EventRegistrationToken *) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler *, EventRegistrationToken *) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler *, EventRegistrationToken *) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR, ICoreWebView2ExecuteScriptCompletedHandler *) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream *, ICoreWebView2CapturePreviewCompletedHandler *) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reload() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler *) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32 *) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL *) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL *) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GoBack() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GoForward() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR, ICoreWebView2DevToolsProtocolEventReceiver **) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler *, EventRegistrationToken *) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR *) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR, VARIANT *) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(ICoreWebView2ContainsFullScreenElementChangedEventHandler *, EventRegistrationToken *) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL *) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(const LPCWSTR, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler *, EventRegistrationToken *) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken) override { return S_OK; }

  // One settings object for the life of the view, so that what the program puts is still there
  // when the test asks for it.
  Settings* settings_ = new Settings();
  // The address before the first navigation that is let through. It is also the source given to
  // messages that name none.
  std::wstring source_ = L"about:blank";
  Handlers<ICoreWebView2NavigationStartingEventHandler> starting_, frame_starting_;
  Handlers<ICoreWebView2NavigationCompletedEventHandler> completed_;
  Handlers<ICoreWebView2ProcessFailedEventHandler> failed_;
  Handlers<ICoreWebView2NewWindowRequestedEventHandler> new_window_;
  Handlers<ICoreWebView2WebMessageReceivedEventHandler> messages_;
  Handlers<ICoreWebView2WebResourceRequestedEventHandler> requested_;

 public:
  Settings& settings() { return *settings_; }
};

// Carries out one command from the test, on the loop's thread. The events are fired directly, so
// the program's handlers have returned by the time a result is recorded. A command whose name
// matches no branch has no effect.
void WebView::act(const Json& command) {
  const std::string what = command.value("page", "");
  if (what == "message") {
    // A message normally comes from the current document; a test can name another source to see
    // how the program treats a foreign sender.
    const std::wstring source = command.contains("source") ? widen(command["source"].get<std::string>()) : source_;
    std::vector<std::wstring> files;
    if (command.contains("files"))
      for (const auto& path : command["files"]) files.push_back(widen(path.get<std::string>()));
    auto* args = new MessageArgs(source, widen(command.value("text", "")), std::move(files));
    messages_.fire(static_cast<ICoreWebView2*>(this), args);
    args->Release();
  } else if (what == "navigate") {
    const std::string uri = command.value("uri", "");
    const bool frame = command.value("frame", false);
    const bool allowed = navigation_allowed(widen(uri), frame);
    // Only the page itself moves the source, not a frame. Unlike Navigate, this path reports no
    // completion.
    if (allowed && !frame) source_ = widen(uri);
    // Recorded after the event, since the cancelled flag is the handlers' answer.
    record({{"double", "navigation"}, {"uri", uri}, {"frame", frame}, {"cancelled", !allowed}});
  } else if (what == "open") {
    const std::string uri = command.value("uri", "");
    auto* args = new NewWindowArgs(widen(uri));
    new_window_.fire(static_cast<ICoreWebView2*>(this), args);
    // Must come before the release, as it still reads the arguments.
    record({{"double", "new_window"}, {"uri", uri}, {"handled", args->handled != FALSE}});
    args->Release();
  } else if (what == "crash") {
    // Without a kind the renderer is taken to have exited; a number from the test goes through to
    // the program as it stands.
    const int kind = command.value("kind", static_cast<int>(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED));
    auto* args = new FailedArgs(static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(kind));
    failed_.fire(static_cast<ICoreWebView2*>(this), args);
    args->Release();
  } else if (what == "settings") {
    Json line = settings_->values();
    // The marker joins the switches in the same object, so one line carries both.
    line["double"] = "settings";
    record(line);
  } else if (what == "request") {
    respond(command);
  }
}

// The view's host as the program sees it. Placing, showing and focusing succeed without effect, as
// nothing is drawn; keys come through here because the accelerator event belongs to the controller
// and not to the view.
class Controller final : public Object<ICoreWebView2Controller> {
 public:
  // Takes over the view's first reference and hands out further ones through get_CoreWebView2.
  explicit Controller(WebView* view) : Object({IID_ICoreWebView2Controller}), view_(view) {}
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                      EventRegistrationToken* token) override {
    return keys_.add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override {
    // Closing is only noted, so the test can see that the program did it; the view and its
    // handlers are left as they are.
    record({{"double", "closed"}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** value) override {
    view_->AddRef();
    *value = view_;
    return S_OK;
  }
  // A key pressed (or released) while the page has the keyboard.
  void press(UINT key, bool up) {
    auto* args = new KeyArgs(key, up ? COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP : COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN);
    keys_.fire(static_cast<ICoreWebView2Controller*>(this), args);
    // Written after the handlers have run, so that handled tells whether the program took the key
    // or left it to the page.
    record({{"double", "key"}, {"key", key}, {"up", up}, {"handled", args->handled != FALSE}});
    args->Release();
  }
  // As in the view, these only complete the interface: event subscriptions succeed without ever
  // firing, and the other calls answer E_NOTIMPL.
  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL *) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT *) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double *) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler *, EventRegistrationToken *) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT, double) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler *, EventRegistrationToken *) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler *, EventRegistrationToken *) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler *, EventRegistrationToken *) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND *) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND) override { return E_NOTIMPL; }

 private:
  WebView* view_;
  Handlers<ICoreWebView2AcceleratorKeyPressedEventHandler> keys_;
};

class Environment final : public Object<ICoreWebView2Environment> {
 public:
  Environment() : Object({IID_ICoreWebView2Environment}) {}
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    if (!handler) return E_INVALIDARG;
    // Keeps the handler alive until the posted task has run; the task gives the reference back
    // after the call.
    handler->AddRef();
    // Posted so that the controller arrives after this method has returned, as an asynchronous
    // result does. The parent window is not used.
    later([handler] {
      // No reference is given away here, so a program that keeps the controller has to add its
      // own.
      handler->Invoke(S_OK, controller());
      handler->Release();
    });
    return S_OK;
  }
  // The new response's first reference goes to the caller. A null reason or header text becomes an
  // empty one, because a wstring cannot be built from a null pointer.
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) override {
    *response = new Response(content, status, reason ? reason : L"", headers ? headers : L"");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* value) override { return hand_out(kVersion, value); }
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler*,
                                                           EventRegistrationToken*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override { return S_OK; }

  // Shared with the exported version function, so the program gets the same answer from the loader
  // and from the environment.
  static constexpr const wchar_t* kVersion = L"131.0.2903.40";

  // One view for the process, as the program makes one.
  static Controller* controller() {
    // Both objects are made at the first call, and later calls return the same pair. Their first
    // references are never given back, which keeps the raw pointers held by posted tasks valid.
    static WebView* view = new WebView();
    static Controller* made = new Controller(view);
    the_view = view;
    return made;
  }
  // Null until the program has asked for a controller, or the test has pressed a key, as both go
  // through controller().
  static inline WebView* the_view = nullptr;
};

// Plays a request of the page: the program's handlers see it, and what they answered is recorded
// with its whole body. It runs on the loop, so the body's stream is read on that same thread.
void WebView::respond(const Json& command) {
  std::map<std::wstring, std::wstring> headers;
  // The header exists only when the test gives a range, so a plain request looks to the program
  // like one for the whole file.
  if (command.contains("range")) headers[L"Range"] = widen(command["range"].get<std::string>());
  const std::string uri = command.value("uri", "");
  auto* args = new RequestedArgs(new Request(widen(uri), std::move(headers)));
  requested_.fire(static_cast<ICoreWebView2*>(this), args);
  // An unanswered request is reported with a null status, which sets it apart from a refusal such
  // as 403.
  Json line = args->response() ? args->response()->seen() : Json{{"status", nullptr}};
  line["double"] = "response";
  line["uri"] = uri;
  record(line);
  // Released last, because the arguments hold the request and the response used above.
  args->Release();
}

// What the test sends, one line at a time, acted on from the loop.
void listen() {
  // Reading blocks, so it has a thread of its own, which ends when the input is closed. This
  // thread never touches the view or the controller itself; it only posts tasks to the loop.
  std::thread([] {
    // Holds what has come in without its line end yet. If one read brings {"page":"set and the
    // next brings tings"} with a line break, the first yields nothing and the second completes the
    // command.
    std::string pending;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), chunk, sizeof chunk, &read, nullptr) && read > 0) {
      pending.append(chunk, read);
      // One read may bring several lines, so this goes on until no line break is left; the rest
      // waits for the next read.
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        // With the last argument false, text that is not JSON gives a discarded value instead of
        // an exception. That value is no object, so the check below skips the line and reading
        // goes on.
        Json command = Json::parse(line, nullptr, false);
        if (!command.is_object()) continue;
        // The command moves into the task, as this loop's variable is gone by the time the task
        // runs.
        later([command = std::move(command)] {
          if (command.value("page", "") == "key") {
            // Asks for the controller through the function that creates it if need be, so a key
            // needs no view to be there beforehand. Without a key number, 0 is sent.
            Environment::controller()->press(command.value("key", 0u), command.value("up", false));
          } else if (Environment::the_view) {
            // Other commands need the view, and those that arrive before it exists are dropped
            // without a line in reply.
            Environment::the_view->act(command);
          }
        });
      }
    }
  }).detach();
}

}  // namespace

extern "C" {

// Exported under the name the WebView2 loader uses, so the program finds it as it would the
// loader's own. The folder argument is ignored, and the call succeeds without starting a loop or a
// reader.
__declspec(dllexport) HRESULT STDAPICALLTYPE GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version) {
  return hand_out(Environment::kVersion, version);
}

// The program's way in. It sets up the loop on the calling thread, starts the reader once, and
// delivers the environment through the handler later; from there the program asks for the
// controller and the view.
__declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions*,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (!handler) return E_INVALIDARG;
  // The folder is noted so that the test can check where the program keeps the engine's data; a
  // null one is recorded as empty.
  record({{"double", "environment"}, {"user_data_folder", narrow(user_data_folder)}});
  // Comes before the reader starts and before the first later(), as both post to the window made
  // here.
  make_loop();
  // One reader for the process, however many environments are asked for: two would each take part
  // of the input and tear its lines apart.
  static bool listening = false;
  if (!listening) {
    listening = true;
    listen();
  }
  handler->AddRef();
  later([handler] {
    auto* environment = new Environment();
    handler->Invoke(S_OK, environment);
    // Drops the creator's reference after the handler has had the environment, so the object lives
    // on only if the program added a reference of its own.
    environment->Release();
    handler->Release();
  });
  return S_OK;
}

}  // extern "C"
