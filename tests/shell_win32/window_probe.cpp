// A Windows helper of the end-to-end tests under Wine: looks at the program's windows
// from another process, as the system sees them, and acts on them. One JSON line out.
//   window_probe dialog TITLE        waits for a dialog of that title, prints its text and
//                                    presses its default button
//   window_probe window CLASS        whether a top-level window of that class exists, is
//                                    visible, is minimised; its frame's top-left corner, its
//                                    inner size and the inner area's top-left corner
//   window_probe place CLASS X Y W H moves and sizes that window's frame, as a user would
//   window_probe appcommand CLASS N  sends WM_APPCOMMAND N (APPCOMMAND_*) to that window
//   window_probe close CLASS         asks that window to close (WM_CLOSE)
//   window_probe endsession CLASS F  ends the session for that window as the system does:
//                                    WM_QUERYENDSESSION, then WM_ENDSESSION if it agrees;
//                                    F is the ENDSESSION_* flags (1 the Restart Manager's
//                                    close, 0x80000000 a sign-out)
//   window_probe version FILE        the file's version texts (FileDescription, ProductName)
//   window_probe send CLASS M W L    sends message M with W and L to that window
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

constexpr DWORD kWaitMs = 30000;

// As a JSON string: UTF-8, with quotes, backslashes and control characters escaped.
std::string json_text(const std::wstring& text) {
  std::string out = "\"";
  for (wchar_t c : text) {
    if (c == L'"' || c == L'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      char bytes[8];
      const int length = WideCharToMultiByte(CP_UTF8, 0, &c, 1, bytes, sizeof bytes, nullptr, nullptr);
      out.append(bytes, static_cast<std::size_t>(length));
    }
  }
  return out + "\"";
}

std::wstring text_of(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

HWND wait_for(const wchar_t* type, const wchar_t* title) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (HWND found = FindWindowW(type, title)) return found;
    if (GetTickCount() - start > kWaitMs) return nullptr;
    Sleep(100);
  }
}

// The dialog's message: its longest static text (its buttons are the other children).
std::wstring message_of(HWND box) {
  std::wstring message;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t type[32] = {};
    GetClassNameW(child, type, 32);
    if (lstrcmpiW(type, L"Static") == 0 && static_cast<std::size_t>(GetWindowTextLengthW(child)) > message.size())
      message = text_of(child);
  }
  return message;
}

int dialog(const std::wstring& title) {
  const DWORD start = GetTickCount();
  HWND box = wait_for(L"#32770", title.c_str());
  // A dialog just made gets its text a moment later.
  std::wstring message;
  while (box && (message = message_of(box)).empty() && GetTickCount() - start < kWaitMs) Sleep(100);
  if (!box || message.empty()) {
    std::puts("{\"dialog\":false}");
    return 1;
  }
  std::printf("{\"dialog\":true,\"text\":%s}\n", json_text(message).c_str());
  std::fflush(stdout);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return 0;
}

int window(const std::wstring& type) {
  HWND found = FindWindowW(type.c_str(), nullptr);
  RECT frame{};
  RECT client{};
  if (found) {
    GetWindowRect(found, &frame);
    GetClientRect(found, &client);
  }
  POINT inside{0, 0};
  if (found) ClientToScreen(found, &inside);
  std::printf("{\"exists\":%s,\"visible\":%s,\"minimised\":%s,\"x\":%ld,\"y\":%ld,\"width\":%ld,\"height\":%ld,"
              "\"clientX\":%ld,\"clientY\":%ld}\n",
              found ? "true" : "false", found && IsWindowVisible(found) ? "true" : "false",
              found && IsIconic(found) ? "true" : "false", frame.left, frame.top, client.right, client.bottom,
              inside.x, inside.y);
  return 0;
}

int place(const std::wstring& type, int x, int y, int width, int height) {
  HWND found = FindWindowW(type.c_str(), nullptr);
  const bool placed = found && SetWindowPos(found, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  std::printf("{\"placed\":%s}\n", placed ? "true" : "false");
  return placed ? 0 : 1;
}

int send_to(const std::wstring& type, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND found = FindWindowW(type.c_str(), nullptr);
  if (!found) {
    std::puts("{\"sent\":false}");
    return 1;
  }
  const LRESULT result = SendMessageW(found, message, wparam, lparam);
  std::printf("{\"sent\":true,\"result\":%lld}\n", static_cast<long long>(result));
  return 0;
}

int end_session(const std::wstring& type, LPARAM flags) {
  HWND found = FindWindowW(type.c_str(), nullptr);
  if (!found) {
    std::puts("{\"sent\":false}");
    return 1;
  }
  const LRESULT agreed = SendMessageW(found, WM_QUERYENDSESSION, 0, flags);
  if (agreed) SendMessageW(found, WM_ENDSESSION, TRUE, flags);
  std::printf("{\"sent\":true,\"agreed\":%s}\n", agreed ? "true" : "false");
  return 0;
}

// The version resource's texts in the first language it lists, as Explorer shows them.
int version(const std::wstring& file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  std::string block(size, '\0');
  struct Language {
    WORD language, code_page;
  }* languages = nullptr;
  UINT length = 0;
  if (!size || !GetFileVersionInfoW(file.c_str(), 0, size, block.data()) ||
      !VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&languages), &length) ||
      length < sizeof *languages) {
    std::puts("{\"version\":false}");
    return 1;
  }
  std::string out = "{\"version\":true";
  for (const wchar_t* name : {L"FileDescription", L"ProductName"}) {
    wchar_t path[96];
    std::swprintf(path, 96, L"\\StringFileInfo\\%04x%04x\\%ls", languages->language, languages->code_page, name);
    wchar_t* text = nullptr;
    UINT characters = 0;
    const bool found = VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&text), &characters) && text;
    out += "," + json_text(name) + ":" + (found ? json_text(text) : "null");
  }
  std::puts((out + "}").c_str());
  return 0;
}

}  // namespace

int main() {
  // The arguments as the system has them: the C library's would be in the ANSI code page.
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const std::wstring verb = argc > 1 ? argv[1] : L"";
  if (verb == L"dialog" && argc == 3) return dialog(argv[2]);
  if (verb == L"window" && argc == 3) return window(argv[2]);
  if (verb == L"appcommand" && argc == 4) {
    HWND found = FindWindowW(argv[2], nullptr);
    return send_to(argv[2], WM_APPCOMMAND, reinterpret_cast<WPARAM>(found), MAKELPARAM(0, _wtoi(argv[3])));
  }
  if (verb == L"close" && argc == 3) return send_to(argv[2], WM_CLOSE, 0, 0);
  if (verb == L"endsession" && argc == 4)
    return end_session(argv[2], static_cast<LPARAM>(std::wcstoul(argv[3], nullptr, 0)));
  if (verb == L"version" && argc == 3) return version(argv[2]);
  if (verb == L"send" && argc == 6)
    return send_to(argv[2], static_cast<UINT>(std::wcstoul(argv[3], nullptr, 0)),
                   static_cast<WPARAM>(std::wcstoull(argv[4], nullptr, 0)),
                   static_cast<LPARAM>(std::wcstoll(argv[5], nullptr, 0)));
  if (verb == L"place" && argc == 7)
    return place(argv[2], _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5]), _wtoi(argv[6]));
  std::fputs("usage: window_probe dialog TITLE | window CLASS | appcommand CLASS N | close CLASS | "
             "place CLASS X Y W H | endsession CLASS FLAGS | version FILE | send CLASS M W L\n", stderr);
  return 2;
}
