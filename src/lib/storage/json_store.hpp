#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "threads/worker_pool.hpp"

namespace sonvale {

using OrderedJson = nlohmann::ordered_json;

/// Why a store could not be read or written: the operating system's error (empty when
/// the store refused on its own account) and its text.
struct StoreFailure {
  std::error_code error;
  std::string text;
};

/// A JSON key-value store persisted as one file holding a JSON object. Values keep the
/// member order they were given in. Safe to use from several threads.
class JsonStore {
 public:
  explicit JsonStore(std::filesystem::path file);

  /// Reads the file. A missing file is an empty store. A file that is not a JSON object
  /// is renamed aside (its name gains ".unreadable-<UTC time>") so that no later save
  /// destroys it, and the store starts empty. Fails when the file exists but cannot be
  /// read or kept aside; the store then refuses to save over it.
  std::optional<StoreFailure> load();

  /// Where the last load put an unreadable file, once: a later call answers none.
  std::optional<std::filesystem::path> take_kept_aside();

  std::optional<OrderedJson> get(const std::string& key) const;
  void set(const std::string& key, OrderedJson value);

  /// Writes the whole store atomically: a temporary file beside the target
  /// ("<file>.tmp-<process id>") is written, flushed to disk and renamed over it, so a
  /// crash never leaves half a file.
  std::optional<StoreFailure> save();

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  mutable std::mutex mutex_;
  OrderedJson values_ = OrderedJson::object();
  bool writable_ = true;
  std::optional<std::filesystem::path> kept_aside_;
};

/// The stores the interface opened, by name relative to the data directory, and the
/// one thread that writes them to disk.
class StoreRegistry {
 public:
  /// Receives none on success, else the text the page shows: "Cannot save changes: <folder> (<reason>)"
  /// and the system's own text on the next line (see save_failed_text).
  using SaveDone = std::function<void(std::optional<std::string> error)>;

  explicit StoreRegistry(std::optional<std::filesystem::path> data_dir);
  ~StoreRegistry();  // finishes the saves asked for

  /// Opens (loading on first use) the store of that name. Names are relative file paths
  /// ending in ".json" inside the data directory; anything that could leave it is
  /// refused. Throws std::runtime_error with a plain text on failure; a store file that
  /// cannot be read gives "Cannot read <file> (<reason>)" and the system's text on the next line.
  std::shared_ptr<JsonStore> open(const std::string& name);

  /// A store opened earlier, or null.
  std::shared_ptr<JsonStore> find(const std::string& name) const;

  /// Saves an open store on the registry's writer thread, so that a slow disk holds up
  /// no caller: one save at a time, in the order asked. `done` receives the outcome on
  /// the writer thread. A save asked while another of the same store still waits to
  /// start joins it, as that save writes the newest values anyway.
  void save_later(const std::string& name, SaveDone done);

  /// Finishes the saves asked for, then writes every open store; failures are reported
  /// through `log` ("failed to save store"). Later saves are written at once.
  void save_all(const std::function<void(const std::string&)>& log);

 private:
  std::optional<std::filesystem::path> data_dir_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<JsonStore>> stores_;
  std::map<std::string, std::vector<SaveDone>> waiting_;  // saves not yet started, by store
  std::unique_ptr<WorkerPool> writer_;
};

/// Whether a store name stays inside the data directory (relative, no "..", no NUL,
/// every part a plain file name to the system) and names a store file.
bool is_safe_store_name(const std::string& name);

/// Whether a file name (one path component) is a store's: a store file "*.json", its
/// temporary "*.json.tmp-<process id>" or a copy kept aside "*.json.unreadable-<time>".
/// Nothing but the stores may write such names into the data directory.
bool is_store_file_name(std::string_view name);

/// The process that wrote a store's temporary file, from the file's name; none for
/// other names.
std::optional<long> store_temporary_owner(std::string_view name);

}  // namespace sonvale
