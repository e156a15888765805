#pragma once
// The WinHTTP session of the pack download, opened so that it goes through the proxy the
// user set.
#include <windows.h>
#include <winhttp.h>

namespace sonvale {

/// WinHttpOpen, or a stand-in with its signature.
using WinHttpOpenCall = HINTERNET(WINAPI*)(LPCWSTR agent, DWORD access_type, LPCWSTR proxy, LPCWSTR bypass,
                                           DWORD flags);

/// A session (opened with `flags`) that finds the proxy the user set for the system or
/// the browser, as Windows 8.1 and later find it (with failover and per-network
/// settings). Older systems refuse that access type as an invalid parameter: there the
/// machine-wide WinHTTP proxy setting is taken. Null, with the last error set, when no
/// session could be opened; a failure other than that refusal is not tried again.
HINTERNET open_proxied_session(DWORD flags, WinHttpOpenCall open = WinHttpOpen);

}  // namespace sonvale
