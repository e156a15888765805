/*
 * Keeps named JSON stores in memory and writes them back as files. StoreRegistry::open() loads a
 * store on first use and shares one object per name; get() and set() work on its values, and
 * save() copies them under the store's own lock before writing. Saves asked for through the
 * registry go to a single writer thread, which merges requests that still wait. The registry's
 * lock covers its maps and the writer pointer, so neither a save nor the end of the pool runs
 * while it is held.
 */
#include "storage/json_store.hpp"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "files/file_system.hpp"
#include "storage/store_texts.hpp"

namespace sonvale {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStoreExtension = ".json";
constexpr std::string_view kTemporaryInfix = ".json.tmp-";
constexpr std::string_view kUnreadableInfix = ".json.unreadable-";

// The stamp holds no colon, which Windows file names refuse: 07:08:09 ends up as "T070809Z".
std::string utc_stamp() {
  using namespace std::chrono;
  const auto now = floor<seconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss time(now - day);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d%02u%02uT%02ld%02ld%02lldZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                static_cast<long long>(time.seconds().count()));
  return buffer;
}

// An error number of files::last_os_error()'s kind.
StoreFailure os_failure(int error_number) {
  return {std::error_code(error_number, std::system_category()), files::os_error_text(error_number)};
}

StoreFailure os_failure(const std::error_code& error) { return {error, files::os_error_text(error)}; }

}  // namespace

JsonStore::JsonStore(fs::path file) : file_(std::move(file)) {}

std::optional<StoreFailure> JsonStore::load() {
  std::lock_guard lock(mutex_);
  values_ = OrderedJson::object();
  std::error_code ec;
  // symlink_status does not follow a link, so a dangling one counts as present and is refused
  // below instead of being taken for an empty store.
  if (!fs::exists(fs::symlink_status(file_, ec))) return std::nullopt;
  if (!fs::is_regular_file(file_, ec)) {
    writable_ = false;
    return os_failure(files::kErrorIsADirectory);
  }

  std::stringstream text;
  {
    // Closed before the file may be renamed: Windows renames no file that is open.
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
      writable_ = false;
      return os_failure(std::error_code(errno, std::generic_category()));
    }
    text << in.rdbuf();
  }
  OrderedJson parsed = OrderedJson::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_discarded() && parsed.is_object()) {
    values_ = std::move(parsed);
    return std::nullopt;
  }
  // Not ours to understand: keep it for the user rather than overwrite it.
  fs::path aside = file_;
  aside += ".unreadable-" + utc_stamp();
  fs::rename(file_, aside, ec);
  // If the rename fails the original is still in place, so saving stays blocked to keep it from
  // being overwritten.
  if (ec) {
    writable_ = false;
    return StoreFailure{ec, "cannot keep unreadable store aside: " + files::os_error_text(ec)};
  }
  kept_aside_ = std::move(aside);
  return std::nullopt;
}

std::optional<fs::path> JsonStore::take_kept_aside() {
  std::lock_guard lock(mutex_);
  return std::exchange(kept_aside_, std::nullopt);
}

std::optional<OrderedJson> JsonStore::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (auto it = values_.find(key); it != values_.end()) return *it;
  return std::nullopt;
}

void JsonStore::set(const std::string& key, OrderedJson value) {
  std::lock_guard lock(mutex_);
  values_[key] = std::move(value);
}

std::optional<StoreFailure> JsonStore::save() {
  std::string text;
  {
    // Only the dump needs the lock; get() and set() go on while the disk is slow.
    std::lock_guard lock(mutex_);
    if (!writable_) return StoreFailure{{}, "store file could not be read; not overwriting it"};
    text = values_.dump(2);
  }
  text.push_back('\n');

  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  if (ec) return os_failure(ec);

  fs::path temp = file_;
  temp += ".tmp-" + std::to_string(files::current_process_id());  // see store_temporary_owner
  int error = 0;
  {
    files::FileWriter writer(temp, /*exclusive=*/false, /*owner_only=*/true);
    if (writer.open_error() != 0) return os_failure(writer.open_error());
    error = writer.write(text.data(), text.size());
    if (error == 0) error = writer.flush_and_close();
  }
  if (error == 0) error = files::replace_file(temp, file_);
  if (error != 0) {
    fs::remove(temp, ec);
    return os_failure(error);
  }
  // Make the rename itself durable.
  files::sync_directory(file_.parent_path());
  return std::nullopt;
}

bool is_safe_store_name(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  const fs::path path = files::path_from_utf8(name);
  if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
  // Each part is checked: "../a.json" fails at its first, and "sub/" at the empty part after the
  // slash.
  for (const fs::path& part : path)
    if (part == ".." || part == "." || part.empty() || !files::is_plain_file_name(files::path_to_utf8(part)))
      return false;
  // For ".json" the library sees a stem and no extension, so a bare extension is refused.
  return path.extension() == kStoreExtension && path.stem() != "";
}

bool is_store_file_name(std::string_view name) {
  if (name.size() > kStoreExtension.size() && name.substr(name.size() - kStoreExtension.size()) == kStoreExtension)
    return true;
  // A name must stand before the infix. What follows it is not checked, so "a.json.tmp-x" passes
  // here although store_temporary_owner() finds no owner in it.
  for (std::string_view kind : {kTemporaryInfix, kUnreadableInfix}) {
    const std::size_t at = name.find(kind);
    if (at != std::string_view::npos && at > 0) return true;
  }
  return false;
}

std::optional<long> store_temporary_owner(std::string_view name) {
  const std::size_t at = name.rfind(kTemporaryInfix);
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  const std::string_view digits = name.substr(at + kTemporaryInfix.size());
  long pid = 0;
  // The digits must be used up to the end: "a.json.tmp-412" gives 412, while "412x", an empty
  // rest, a number too big for long and values below 1 give none.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
  return pid;
}

namespace {

std::optional<std::string> save_for_page(JsonStore& store) {
  const std::optional<StoreFailure> failure = store.save();
  if (!failure) return std::nullopt;
  return save_failed_text(store.file().parent_path(), *failure);
}

}  // namespace

StoreRegistry::StoreRegistry(std::optional<fs::path> data_dir)
    : data_dir_(std::move(data_dir)), writer_(std::make_unique<WorkerPool>(1)) {}

StoreRegistry::~StoreRegistry() {
  // The pointer leaves under the lock but the pool ends after it: queued saves take mutex_
  // themselves, so joining with it held would deadlock.
  std::unique_ptr<WorkerPool> writer;
  {
    std::lock_guard lock(mutex_);
    writer = std::move(writer_);
  }
}

std::shared_ptr<JsonStore> StoreRegistry::open(const std::string& name) {
  if (!is_safe_store_name(name)) throw std::runtime_error("invalid store name: " + name);
  if (!data_dir_) throw std::runtime_error("unknown path");
  // Held through load(), so two callers asking for one name cannot both read the file and end up
  // with separate stores. A store that fails to load is not kept, and the next open tries again.
  std::lock_guard lock(mutex_);
  if (auto it = stores_.find(name); it != stores_.end()) return it->second;
  auto store = std::make_shared<JsonStore>(*data_dir_ / files::path_from_utf8(name));
  if (auto failure = store->load()) throw std::runtime_error(load_failed_text(store->file(), *failure));
  stores_.emplace(name, store);
  return store;
}

std::shared_ptr<JsonStore> StoreRegistry::find(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = stores_.find(name);
  return it == stores_.end() ? nullptr : it->second;
}

void StoreRegistry::save_later(const std::string& name, SaveDone done) {
  std::unique_lock lock(mutex_);
  const auto found = stores_.find(name);
  if (found == stores_.end()) {
    lock.unlock();
    done("store not loaded: " + name);
    return;
  }
  const std::shared_ptr<JsonStore> store = found->second;
  if (!writer_) {  // the registry is writing its last saves
    lock.unlock();
    done(save_for_page(*store));
    return;
  }
  // Only the first request for a name posts a task; later ones just join its list.
  auto [waiting, first] = waiting_.try_emplace(name);
  waiting->second.push_back(std::move(done));
  if (!first) return;
  writer_->post([this, name, store] {
    std::vector<SaveDone> callers;
    {
      std::lock_guard lock(mutex_);
      // The list is taken before the save starts. A request arriving during the save finds no
      // entry and posts a new task, so a change made after the dump is still written.
      callers = std::move(waiting_[name]);
      waiting_.erase(name);
    }
    const std::optional<std::string> error = save_for_page(*store);
    for (const SaveDone& caller : callers) caller(error);
  });
}

void StoreRegistry::save_all(const std::function<void(const std::string&)>& log) {
  // Moving the pool out makes save_later() write on its caller's thread from now on. A second call
  // finds no pool, and reset() on null does nothing.
  std::unique_ptr<WorkerPool> writer;
  std::map<std::string, std::shared_ptr<JsonStore>> stores;
  {
    std::lock_guard lock(mutex_);
    writer = std::move(writer_);
  }
  writer.reset();  // runs the saves still queued, then ends the thread
  {
    // Copied after the queue is drained, so the disk writes below run without the lock.
    std::lock_guard lock(mutex_);
    stores = stores_;
  }
  for (auto& [name, store] : stores)
    if (auto failure = store->save()) log("failed to save store " + name + ": " + failure->text);
}

}  // namespace sonvale
