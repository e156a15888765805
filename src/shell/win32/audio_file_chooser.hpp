#pragma once
// The system's own dialog for opening audio files.
#include <windows.h>

#include <filesystem>
#include <vector>

namespace sonvale::win32 {

/// Shows the file-open dialog over `owner` for one or more audio files and returns the
/// chosen files once it closes: none when the user cancels or the dialog cannot be shown.
/// Call on the window's thread, where COM is initialised for a single-threaded apartment.
std::vector<std::filesystem::path> choose_audio_files(HWND owner);

}  // namespace sonvale::win32
