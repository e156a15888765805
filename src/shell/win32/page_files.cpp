/*
 * Reads file paths from a WebView2 message by asking for the newer interface that carries objects,
 * then asking each object whether it is a file.
 */
#include "page_files.hpp"

#include <wrl/client.h>

namespace sonvale::win32 {

using Microsoft::WRL::ComPtr;

std::vector<std::filesystem::path> files_handed_over(ICoreWebView2WebMessageReceivedEventArgs* message) {
  std::vector<std::filesystem::path> files;
  ComPtr<ICoreWebView2WebMessageReceivedEventArgs2> with_objects;
  // Engines without this interface fail the query, which gives the same empty list as a message
  // without files.
  if (!message || FAILED(message->QueryInterface(IID_ICoreWebView2WebMessageReceivedEventArgs2,
                                                 reinterpret_cast<void**>(with_objects.GetAddressOf()))))
    return files;
  ComPtr<ICoreWebView2ObjectCollectionView> objects;
  UINT32 count = 0;
  if (FAILED(with_objects->get_AdditionalObjects(&objects)) || !objects || FAILED(objects->get_Count(&count)))
    return files;
  for (UINT32 index = 0; index < count; ++index) {
    ComPtr<IUnknown> object;
    ComPtr<ICoreWebView2File> file;
    // One object of another kind, or one that fails, is skipped without losing the rest.
    if (FAILED(objects->GetValueAtIndex(index, &object)) || !object ||
        FAILED(object->QueryInterface(IID_ICoreWebView2File, reinterpret_cast<void**>(file.GetAddressOf()))))
      continue;
    LPWSTR path = nullptr;
    if (FAILED(file->get_Path(&path)) || !path) continue;
    // An empty path is dropped but its string still has to be freed below.
    if (*path != L'\0') files.emplace_back(path);
    CoTaskMemFree(path);
  }
  return files;
}

}  // namespace sonvale::win32
