/*
 * Runs one modal file dialog from creation to a plain list of paths. Options, filters and title
 * are set before it is shown, and the results are read only after it closes with success. A
 * failure to create, show or read it ends early with an empty list, and the COM holders release
 * what was obtained on each way out.
 */
#include "audio_file_chooser.hpp"

#include <shobjidl.h>

#include <string>

#include "texts/host_texts.hpp"
#include "wide_text.hpp"

namespace sonvale::win32 {

namespace {

// Releases a COM interface when it leaves scope.
template <typename Interface>
struct Held {
  Interface* pointer = nullptr;
  ~Held() {
    if (pointer) pointer->Release();
  }
};

}  // namespace

std::vector<std::filesystem::path> choose_audio_files(HWND owner) {
  std::vector<std::filesystem::path> chosen;
  Held<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                              reinterpret_cast<void**>(&dialog.pointer))))
    return chosen;
  DWORD options = 0;
  dialog.pointer->GetOptions(&options);
  // Only files with a path: the host reads files, not items of a phone or a library view.
  dialog.pointer->SetOptions(options | FOS_ALLOWMULTISELECT | FOS_FILEMUSTEXIST | FOS_FORCEFILESYSTEM);
  // The filter table keeps only pointers into these strings, so they are named and must outlive
  // the SetFileTypes call.
  const std::wstring audio_files = widen(host_text(Text::chooser_audio_files));
  const std::wstring all_files = widen(host_text(Text::chooser_all_files));
  const COMDLG_FILTERSPEC filters[] = {
      {audio_files.c_str(), L"*.mp3;*.ogg;*.oga;*.opus;*.flac;*.wav;*.m4a;*.aac;*.aif;*.aiff;*.webm"},
      {all_files.c_str(), L"*.*"},
  };
  dialog.pointer->SetFileTypes(2, filters);
  dialog.pointer->SetTitle(widen(host_text(Text::chooser_title)).c_str());
  if (FAILED(dialog.pointer->Show(owner))) return chosen;  // cancelled too

  Held<IShellItemArray> items;
  if (FAILED(dialog.pointer->GetResults(&items.pointer))) return chosen;
  // Stays 0 if GetCount fails, so the loop is then skipped.
  DWORD count = 0;
  items.pointer->GetCount(&count);
  for (DWORD index = 0; index < count; ++index) {
    Held<IShellItem> item;
    if (FAILED(items.pointer->GetItemAt(index, &item.pointer))) continue;
    PWSTR path = nullptr;
    // An item without a file system path is left out; the shell allocates the text, which is freed
    // once copied.
    if (SUCCEEDED(item.pointer->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      chosen.emplace_back(path);
      CoTaskMemFree(path);
    }
  }
  return chosen;
}

}  // namespace sonvale::win32
