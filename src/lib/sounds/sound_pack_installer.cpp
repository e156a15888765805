#include "sounds/sound_pack_installer.hpp"

#include "app/app_config.hpp"
#include "bridge/event_bus.hpp"
#include "bridge/tray_contract.hpp"
#include "shell.hpp"
#include "sonvale/zip/unpack.hpp"
#include "sounds/sounds_status.hpp"
#include "sounds/unpack_failure.hpp"
#include "storage/json_store.hpp"

namespace sonvale {

namespace {

void report_progress(Shell& shell, const DownloadProgress& progress) {
  if (shell.window(config::kMainWindowLabel) == nullptr) return;
  shell.events().emit(kSoundsDownloadProgress, to_json_text(progress));
}

}  // namespace

CommandResult install_sound_pack(Shell& shell, const PackRequest& request, const UnpackLimits& limits) {
  PackBuffer archive;
  try {
    archive = download_pack(request, [&shell](const DownloadProgress& progress) { report_progress(shell, progress); });
  } catch (const DownloadError& error) {
    return CommandFailure{error.what()};
  }
  // A stop asked for as the last bytes came in still leaves the disk alone.
  if (request.cancelled && request.cancelled()) return CommandFailure{download_failure_text(DownloadFailure::cancelled, "")};

  std::optional<std::filesystem::path> data_dir = shell.app_data_dir();
  if (!data_dir) return CommandFailure{kUnknownPathText};
  zip::UnpackOptions options;
  options.max_total_size = limits.max_total_size;
  options.free_space_margin = limits.free_space_margin;
  // The pack shares the data directory with the stores; a pack entry named like a store
  // (or a folder in its place) would make every later save and start fail.
  options.is_reserved = is_store_file_name;
  // "Installed" must mean that every file is whole.
  options.write_last = std::string("sounds/") + kSoundPackMarker;
  try {
    zip::unpack_archive(archive.bytes(), *data_dir, options);
  } catch (const zip::Error& error) {
    return CommandFailure{unpack_failure_text(error, *data_dir)};
  } catch (const std::exception& error) {
    return CommandFailure{error.what()};
  }
  // The archive can be large; let it go before answering.
  archive = PackBuffer();
  return sounds_status(shell);
}

}  // namespace sonvale
