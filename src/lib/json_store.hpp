#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace sonvale {

using OrderedJson = nlohmann::ordered_json;

/// A JSON key-value store persisted as one file holding a JSON object. Values keep the
/// member order they were given in. Safe to use from several threads.
class JsonStore {
 public:
  explicit JsonStore(std::filesystem::path file);

  /// Reads the file. A missing file is an empty store. A file that is not a JSON object
  /// is renamed aside (its name gains ".unreadable-<UTC time>") so that no later save
  /// destroys it, and the store starts empty. Returns an error text when the file exists
  /// but cannot be read or kept aside; the store then refuses to save over it.
  std::optional<std::string> load();

  std::optional<OrderedJson> get(const std::string& key) const;
  void set(const std::string& key, OrderedJson value);

  /// Writes the whole store atomically: a temporary file beside the target is written,
  /// flushed to disk and renamed over it, so a crash never leaves half a file.
  /// Returns an error text on failure.
  std::optional<std::string> save();

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  mutable std::mutex mutex_;
  OrderedJson values_ = OrderedJson::object();
  bool writable_ = true;
};

/// The stores the interface opened, by name relative to the data directory.
class StoreRegistry {
 public:
  explicit StoreRegistry(std::optional<std::filesystem::path> data_dir);

  /// Opens (loading on first use) the store of that name. Names are plain relative file
  /// paths inside the data directory; anything that could leave it is refused.
  /// Throws std::runtime_error with a plain text on failure.
  std::shared_ptr<JsonStore> open(const std::string& name);

  /// A store opened earlier, or null.
  std::shared_ptr<JsonStore> find(const std::string& name) const;

  /// Writes every open store; failures are reported through `log` ("failed to save store").
  void save_all(const std::function<void(const std::string&)>& log);

 private:
  std::optional<std::filesystem::path> data_dir_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<JsonStore>> stores_;
};

/// Whether a store name stays inside the data directory (relative, no "..", no NUL).
bool is_safe_store_name(const std::string& name);

}  // namespace sonvale
