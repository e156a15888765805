// WebView2.h includes <EventToken.h>; Debian's mingw-w64 ships the header in lower case.
#pragma once
#include <eventtoken.h>
