#include "engine_settings.hpp"

namespace sonvale::gtk {

WebKitWebContext* new_engine_context(WebKitWebsiteDataManager* data) {
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  // The document and the sounds come from the program itself: nothing is worth keeping
  // in memory caches for a later visit.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

void apply_engine_settings(WebKitSettings* settings) {
  // Where GL is software (no GPU) compositing costs more than painting on the CPU: the
  // web process holds about 60 MiB less and paints first sooner. The page is small and
  // mostly still, so a GPU would not win back much either.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace sonvale::gtk
