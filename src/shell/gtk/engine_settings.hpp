#pragma once
#include <webkit2/webkit2.h>

namespace sonvale::gtk {

/// A web context with the engine settings the program runs with, over `data`. The
/// benchmark's empty window (bench/empty-window) is made with the same two calls.
WebKitWebContext* new_engine_context(WebKitWebsiteDataManager* data);

/// The per-view settings that go with that context.
void apply_engine_settings(WebKitSettings* settings);

}  // namespace sonvale::gtk
