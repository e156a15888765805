#include "engine_settings.hpp"

#include <string>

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

// The folder of the program's web-process module (web_process/), relative to the program's
// folder: beside it in the build folder, and in the library folder of the prefix once
// installed (<prefix>/bin/sonvale).
std::string web_process_module_folder() {
  gchar* executable = g_file_read_link("/proc/self/exe", nullptr);
  if (executable == nullptr) return {};
  gchar* folder = g_path_get_dirname(executable);
  g_free(executable);
  std::string found;
  for (const char* up : {"..", "."}) {
    gchar* candidate = g_build_filename(folder, up, SONVALE_WEB_PROCESS_MODULE_DIR, nullptr);
    gchar* module = g_build_filename(candidate, SONVALE_WEB_PROCESS_MODULE, nullptr);
    if (g_file_test(module, G_FILE_TEST_IS_REGULAR)) found = candidate;
    g_free(module);
    g_free(candidate);
    if (!found.empty()) break;
  }
  g_free(folder);
  return found;
}

}  // namespace

WebKitWebContext* new_engine_context(WebKitWebsiteDataManager* data) {
  // The web process decodes long recordings a few seconds at a time on threads of the
  // engine's media framework, and glibc gives each such thread an arena whose freed memory
  // stays with it. Two arenas for the engine's processes, which inherit this when they
  // start: ten long recordings playing cost 64 MiB over idle instead of 97 (bench/long-loops).
  g_setenv("MALLOC_ARENA_MAX", "2", FALSE);
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, kWebMemoryLimitMiB);
  webkit_memory_pressure_settings_set_poll_interval(pressure, kWebMemoryPollSeconds);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                  "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  // The document and the sounds come from the program itself: nothing is worth keeping
  // in memory caches for a later visit.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // Keeps the engine's own media player off the session bus (web_process/); the program
  // publishes its own.
  const std::string modules = web_process_module_folder();
  if (modules.empty())
    g_warning("the web process's module %s was not found: the web engine may publish a second media player",
              SONVALE_WEB_PROCESS_MODULE);
  else
    webkit_web_context_set_web_extensions_directory(context, modules.c_str());
  return context;
}

void apply_engine_settings(WebKitSettings* settings) {
  // Where GL is software (no GPU) compositing costs more than painting on the CPU: the
  // web process holds about 60 MiB less and paints first sooner. The page is small and
  // mostly still, so a GPU would not win back much either.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace sonvale::gtk
