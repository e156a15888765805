#pragma once

#include <curl/curl.h>

namespace sonvale {

/// The libcurl calls the downloader makes, resolved when the first download starts. Most
/// runs never download, and loading libcurl with its TLS libraries at start would cost
/// every start about 15 ms and the program about 4 MiB.
struct CurlLibrary {
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_easy_cleanup) easy_cleanup;
};

/// Loads and initialises libcurl on the first call and keeps it for the life of the
/// process. Throws DownloadError when the library cannot be loaded; a later call tries again.
const CurlLibrary& curl_library();

}  // namespace sonvale
