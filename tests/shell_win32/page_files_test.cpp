// The files the page hands over with a message, read as the engine gives them: fakes of
// the engine's message, its collection of objects and its files, written as WebView2's
// interfaces, behind the real reader.
#include "page_files.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "com_handler.hpp"

namespace sonvale::win32 {
namespace {

// A page object that is a file, with its path.
class FakeFile final : public ComObject<ICoreWebView2File> {
 public:
  explicit FakeFile(std::wstring path) : ComObject(IID_ICoreWebView2File), path_(std::move(path)) {}
  HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* value) override {
    const std::size_t bytes = (path_.size() + 1) * sizeof(wchar_t);
    *value = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    std::memcpy(*value, path_.c_str(), bytes);
    return S_OK;
  }

 private:
  std::wstring path_;
};

// A page object of another kind (the engine hands over file-system handles too).
class FakeOther final : public ComObject<IUnknown> {
 public:
  FakeOther() : ComObject(IID_IUnknown) {}
};

class FakeObjects final : public ComObject<ICoreWebView2ObjectCollectionView> {
 public:
  explicit FakeObjects(std::vector<IUnknown*> objects)
      : ComObject(IID_ICoreWebView2ObjectCollectionView), objects_(std::move(objects)) {}
  ~FakeObjects() override {
    for (IUnknown* object : objects_) object->Release();
  }
  HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) override {
    *value = static_cast<UINT32>(objects_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, IUnknown** value) override {
    if (index >= objects_.size()) return E_INVALIDARG;
    *value = objects_[index];
    (*value)->AddRef();
    return S_OK;
  }

 private:
  std::vector<IUnknown*> objects_;
};

// The engine's message; `with_objects` false is an engine older than such messages.
class FakeMessage final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs2> {
 public:
  FakeMessage(bool with_objects, std::vector<IUnknown*> objects)
      : ComObject(with_objects ? IID_ICoreWebView2WebMessageReceivedEventArgs2 : IID_ICoreWebView2WebMessageReceivedEventArgs),
        objects_(new FakeObjects(std::move(objects))) {}
  ~FakeMessage() override { objects_->Release(); }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_AdditionalObjects(ICoreWebView2ObjectCollectionView** value) override {
    *value = objects_;
    objects_->AddRef();
    return S_OK;
  }

 private:
  FakeObjects* objects_;
};

TEST(PageFiles, TheFilesOfAMessageAreReadInTheirOrderAndNothingElse) {
  using Object = std::variant<std::wstring, std::monostate>;  // a file's path, or another kind
  struct Case {
    const char* what;
    bool engine_hands_objects;
    std::vector<Object> objects;
    std::vector<std::filesystem::path> expected;
  };
  const std::vector<Case> cases = {
      {"two files, a name of any script",
       true,
       {L"C:\\Users\\李\\Music\\雨声 1.mp3", L"\\\\server\\share\\waves.ogg"},
       {L"C:\\Users\\李\\Music\\雨声 1.mp3", L"\\\\server\\share\\waves.ogg"}},
      {"another kind of object is passed over", true, {std::monostate{}, L"D:\\a.wav"}, {L"D:\\a.wav"}},
      {"a file without a path is passed over", true, {L"", L"D:\\b.flac"}, {L"D:\\b.flac"}},
      {"a message without objects", true, {}, {}},
      {"an engine older than such messages", false, {L"D:\\a.wav"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<IUnknown*> objects;
    for (const Object& object : c.objects) {
      if (const auto* path = std::get_if<std::wstring>(&object))
        objects.push_back(static_cast<ICoreWebView2File*>(new FakeFile(*path)));
      else
        objects.push_back(new FakeOther());
    }
    auto* message = new FakeMessage(c.engine_hands_objects, std::move(objects));
    EXPECT_EQ(files_handed_over(message), c.expected);
    message->Release();
  }
  EXPECT_TRUE(files_handed_over(nullptr).empty());
}

}  // namespace
}  // namespace sonvale::win32
