/*
 * Binds libcurl at run time and hands out one shared table of typed function pointers. The first
 * request loads the library, resolves the entries and runs the global initialisation before anyone
 * sees the table. A missing library or symbol surfaces as a DownloadError.
 */
#include "sounds/curl_library.hpp"

#include <dlfcn.h>

#include <string>

#include "sounds/pack_download.hpp"

namespace sonvale {
namespace {

// The name libcurl's run-time package installs it under (its ABI version).
constexpr const char* kLibraryName = "libcurl.so.4";

template <typename Function>
Function resolve(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  if (!symbol) throw DownloadError(DownloadFailure::other, std::string("builder error: ") + kLibraryName + " has no " + name);
  return reinterpret_cast<Function>(symbol);
}

CurlLibrary load() {
  // Never closed: libcurl and its TLS libraries keep process-wide state once initialised.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!library) throw DownloadError(DownloadFailure::other, std::string("builder error: ") + dlerror());
  // Filled by position, so the order here must match the fields of CurlLibrary.
  const CurlLibrary curl{
      resolve<decltype(&curl_easy_init)>(library, "curl_easy_init"),
      resolve<decltype(&curl_easy_setopt)>(library, "curl_easy_setopt"),
      resolve<decltype(&curl_easy_getinfo)>(library, "curl_easy_getinfo"),
      resolve<decltype(&curl_easy_perform)>(library, "curl_easy_perform"),
      resolve<decltype(&curl_easy_strerror)>(library, "curl_easy_strerror"),
      resolve<decltype(&curl_easy_cleanup)>(library, "curl_easy_cleanup"),
  };
  resolve<decltype(&curl_global_init)>(library, "curl_global_init")(CURL_GLOBAL_DEFAULT);
  return curl;
}

}  // namespace

const CurlLibrary& curl_library() {
  // Concurrent first callers wait for a single load(). If it throws, the static stays
  // uninitialised, which is what lets a later call retry.
  static const CurlLibrary curl = load();
  return curl;
}

}  // namespace sonvale
