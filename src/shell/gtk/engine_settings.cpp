#include "engine_settings.hpp"

namespace sonvale::gtk {

WebKitWebContext* new_engine_context(WebKitWebsiteDataManager* data) {
  return webkit_web_context_new_with_website_data_manager(data);
}

void apply_engine_settings(WebKitSettings*) {
  // The engine's defaults.
}

}  // namespace sonvale::gtk
