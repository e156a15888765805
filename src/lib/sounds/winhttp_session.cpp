/*
 * Opens a WinHTTP session, trying automatic proxy access first and the default proxy second.
 */
#include "sounds/winhttp_session.hpp"

namespace sonvale {

HINTERNET open_proxied_session(DWORD flags, WinHttpOpenCall open) {
  if (HINTERNET session = open(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, flags))
    return session;
  // Read at once, before another call can overwrite the thread's last error.
  if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
  return open(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, flags);
}

}  // namespace sonvale
