#include "engine_settings.hpp"

namespace sonvale::gtk {

namespace {

// The web process checks its own memory now and then and, past the engine's thresholds
// (a third and a half of this limit), releases what it can. Playing a mix takes it past
// both, so what the mix no longer uses goes in time: audio engines rebuilt on a preset
// load or a device change leave their decoded sounds to the script collector, which
// otherwise runs only when the script heap itself grows.
// Each release also drops what the engine would reuse to draw and run the page, so the
// next change on screen rebuilds it: checked every 5 s, a level mark moving now and then
// cost a living mix a point of a core. Twice a minute costs a sixth of that.
constexpr guint kWebMemoryLimitMiB = 100;
constexpr double kWebMemoryPollSeconds = 30;

}  // namespace

WebKitWebContext* new_engine_context(WebKitWebsiteDataManager* data) {
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, kWebMemoryLimitMiB);
  webkit_memory_pressure_settings_set_poll_interval(pressure, kWebMemoryPollSeconds);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                  "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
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
